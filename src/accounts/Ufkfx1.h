#pragma once

#include "Usettle.h"

// "本店还款（采购付款）": what the shop paid its suppliers against payables.
class TFfkfx1 : public SettlementList
{
    Q_OBJECT
public:
    explicit TFfkfx1(QWidget *parent = nullptr) : SettlementList(Debts::Side::Payable, parent)
    {
        setObjectName(QStringLiteral("TFfkfx1"));
    }
};

// The payment's add/edit dialog.
class TFtjfkfx1 : public SettlementDialog
{
    Q_OBJECT
public:
    explicit TFtjfkfx1(QWidget *parent = nullptr) : SettlementDialog(Debts::Side::Payable, parent) {}
};
