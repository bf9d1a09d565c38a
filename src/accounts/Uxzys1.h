#pragma once

#include "Udebt.h"

// "选择欠款帐单（跟顾客之间）": the receivable a receipt settles.
class TFxzys1 : public DebtPicker
{
    Q_OBJECT
public:
    explicit TFxzys1(QWidget *parent = nullptr) : DebtPicker(Debts::Side::Receivable, parent) {}
};
