#pragma once

#include "core/money.h"
#include "widgets/editdialog.h"

class MoneyEdit;
class QLineEdit;
class QToolButton;

// The gift dialog: adds gifts one after another ("新增", keeping the fields
// but the code for the next gift) or changes the current gift ("修改").
class TFtjzp1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjzp1(QWidget *parent = nullptr);

    // "新增赠品资料" with code "无" and numbers "0", or "修改赠品资料" with
    // the current row of the gift query.
    void prepareAdd();
    void prepareEdit();
    static void runAdd(QWidget *parent);
    static void runEdit(QWidget *parent);

    // A gift's stock value: quantity × price rounded to four decimals, then
    // to two ("0.00", half to even). Invalid when it does not fit.
    static Money stockValue(Money sl, Money jg);

    // Opens the unit window for Edit3 (SpeedButton1, double click, Enter on
    // an empty unit).
    void chooseUnit();

    QLineEdit *Edit1;          // ppgg
    QLineEdit *Edit2;          // txm
    QLineEdit *Edit3;          // dw, read-only
    QToolButton *SpeedButton1; // "选择计量单位"
    MoneyEdit *Edit4;          // sl
    MoneyEdit *Edit5;          // jg
    MoneyEdit *Edit6;          // jfjs

protected:
    void save() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
