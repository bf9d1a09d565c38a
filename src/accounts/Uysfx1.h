#pragma once

#include "Udebt.h"

// "顾客欠款（销售应收）": what members owe the shop, from checkouts with an
// unpaid rest ("销售欠款") and entered by hand.
class TFysfx1 : public DebtList
{
    Q_OBJECT
public:
    explicit TFysfx1(QWidget *parent = nullptr) : DebtList(Debts::Side::Receivable, parent)
    {
        setObjectName(QStringLiteral("TFysfx1"));
    }
};

// The receivable's add/edit dialog.
class TFtjysfx1 : public DebtDialog
{
    Q_OBJECT
public:
    explicit TFtjysfx1(QWidget *parent = nullptr) : DebtDialog(Debts::Side::Receivable, parent) {}
};
