#pragma once

#include "stock/stockposting.h"
#include "widgets/formdialog.h"

class Dataset;
class MoneyEdit;
class QLabel;
class QLineEdit;
class QToolButton;

// "同一商品不同单位换算": moves stock of the list's current goods row into
// another unit of the same goods (a target row found by code, name and
// unit), `Edit8` target units per source unit, `Edit9` source units moved.
class TFxgkcfx2 : public FormDialog
{
    Q_OBJECT
public:
    TFxgkcfx2(const Dataset &current, QWidget *parent = nullptr);

    StockPosting::Triple sourceTriple() const;
    StockPosting::Triple targetTriple() const;

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4; // the current goods
    QLineEdit *Edit5;                         // target code
    QLineEdit *Edit6, *Edit7;                 // target name and unit
    MoneyEdit *Edit8, *Edit9, *Edit10;        // base, quantity, result
    QLabel *sao;
    QToolButton *SpeedButton1;

    void pickGoods();
    void lookup();
    void recompute();
    void save();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
