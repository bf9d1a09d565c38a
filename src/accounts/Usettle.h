#pragma once

#include "accounts/debts.h"
#include "widgets/editdialog.h"
#include "widgets/listwindow.h"

class MoneyEdit;
class QDateEdit;
class QLineEdit;
class QToolButton;

// The payments list "本店还款（采购付款）" and the receipts list
// "顾客还款（销售收款）": today's rows on opening; add, edit after un-audit,
// un-audit, delete, query, print and export.
class SettlementList : public ListWindow
{
    Q_OBJECT
public:
    SettlementList(Debts::Side side, QWidget *parent);

    Debts::Side side() const { return m_side; }
    bool isPayable() const { return m_side == Debts::Side::Payable; }

    // Today's rows with their total.
    void openToday();
    // Panel 2: the total of `je` over the rows shown.
    void showTotal();

    void unauditRow();  // SB33, pop-up "反审核"
    void addRow();      // SB44
    void editRow();     // SB55, double click
    void deleteRow();   // SB66, pop-up "删除"
    void queryRows();   // SB77
    void printRows();   // SB88
    void exportGrid();  // SB99

private:
    Debts::Side m_side;
};

// The add/edit dialog of a payment or receipt: the debt comes from the debt
// picker, its outstanding amount is looked up by number.
class SettlementDialog : public EditDialog
{
    Q_OBJECT
public:
    SettlementDialog(Debts::Side side, QWidget *parent);

    void prepareAdd();
    // The current row of the list (an unaudited one).
    void prepareEdit();

    QDateEdit *DateTimePicker1;
    QLineEdit *Edit1; // supplier / card number
    QLineEdit *Edit7; // member name (receipts)
    QLineEdit *Edit2; // debt number
    QLineEdit *Edit3; // outstanding
    MoneyEdit *Edit4; // this payment
    QLineEdit *Edit5; // handler
    QLineEdit *Edit6; // remark
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;

    void pickDebt();    // SpeedButton1
    void pickHandler(); // SpeedButton2

protected:
    void save() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showOwed();
    bool isPayable() const { return m_side == Debts::Side::Payable; }

    Debts::Side m_side;
    qint64 m_id = 0;
};
