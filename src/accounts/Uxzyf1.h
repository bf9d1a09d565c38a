#pragma once

#include "Udebt.h"

// "选择欠款帐单（跟厂商之间）": the payable a payment pays.
class TFxzyf1 : public DebtPicker
{
    Q_OBJECT
public:
    explicit TFxzyf1(QWidget *parent = nullptr) : DebtPicker(Debts::Side::Payable, parent) {}
};
