#pragma once

#include "Udebt.h"

// "本店欠款（采购应付）": what the shop owes its suppliers.
class TFyffx1 : public DebtList
{
    Q_OBJECT
public:
    explicit TFyffx1(QWidget *parent = nullptr) : DebtList(Debts::Side::Payable, parent)
    {
        setObjectName(QStringLiteral("TFyffx1"));
    }
};

// The payable's add/edit dialog.
class TFtjyffx1 : public DebtDialog
{
    Q_OBJECT
public:
    explicit TFtjyffx1(QWidget *parent = nullptr) : DebtDialog(Debts::Side::Payable, parent) {}
};
