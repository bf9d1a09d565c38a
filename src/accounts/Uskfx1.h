#pragma once

#include "Usettle.h"

// "顾客还款（销售收款）": what members paid against their receivables.
class TFskfx1 : public SettlementList
{
    Q_OBJECT
public:
    explicit TFskfx1(QWidget *parent = nullptr) : SettlementList(Debts::Side::Receivable, parent)
    {
        setObjectName(QStringLiteral("TFskfx1"));
    }
};

// The receipt's add/edit dialog.
class TFtjskfx1 : public SettlementDialog
{
    Q_OBJECT
public:
    explicit TFtjskfx1(QWidget *parent = nullptr) : SettlementDialog(Debts::Side::Receivable, parent) {}
};
