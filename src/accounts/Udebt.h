#pragma once

#include "accounts/debts.h"
#include "widgets/editdialog.h"
#include "widgets/listwindow.h"
#include "widgets/picker.h"

class MoneyEdit;
class QDateEdit;
class QLineEdit;
class QToolButton;

// The payables list "本店欠款（采购应付）" and the receivables list
// "顾客欠款（销售应收）": one window on the shared query of its side that
// opens on every debt, adds debts with a daily number, edits, deletes,
// queries, prints and exports them.
class DebtList : public ListWindow
{
    Q_OBJECT
public:
    DebtList(Debts::Side side, QWidget *parent);

    Debts::Side side() const { return m_side; }
    bool isPayable() const { return m_side == Debts::Side::Payable; }

    // Every debt in entry order, with the total.
    void openAll();
    // Panel 2: the total of `qk` over the rows shown.
    void showTotal();

    void addDebt();    // SB44
    void editDebt();   // SB55, double click
    void deleteDebt(); // SB66, pop-up menu
    void queryDebts(); // SB77
    void printDebts(); // SB88
    void exportGrid(); // SB99

private:
    Debts::Side m_side;
};

// The add/edit dialog of a debt. Payables: date, supplier (from the supplier
// picker), amount, handler, remark. Receivables: date, card number (typed or
// from the member picker) with the member's name, amount, handler, remark.
class DebtDialog : public EditDialog
{
    Q_OBJECT
public:
    DebtDialog(Debts::Side side, QWidget *parent);

    // "新增": a new debt numbered `dh`; "修改": the current row of the list.
    void prepareAdd(const QString &dh);
    void prepareEdit();

    QDateEdit *DateTimePicker1;
    QLineEdit *Edit1;     // supplier / card number
    QLineEdit *name;      // the member's name (Edit4 of receivables)
    MoneyEdit *Edit2;     // amount
    QLineEdit *Edit3;     // handler
    QLineEdit *remark;    // Edit4 / Edit5
    QLineEdit *dh;        // the hidden number
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;

    void pickParty();   // SpeedButton1
    void pickHandler(); // SpeedButton2

protected:
    void save() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookUpMember();
    bool isPayable() const { return m_side == Debts::Side::Payable; }

    Debts::Side m_side;
    qint64 m_id = 0;
    Debts::Debt m_shown; // the row the edit was filled from
};

// "选择欠款帐单": the debts of one side matching the filters, whatever their
// amount; the choice goes into the payment or receipt dialog.
class DebtPicker : public Picker
{
    Q_OBJECT
public:
    DebtPicker(Debts::Side side, QWidget *parent);

    QLineEdit *Edit1; // supplier / card number
    QLineEdit *Edit2; // number / member name
    QLineEdit *Edit3; // number (receivables)

    void runSearch(); // cha

private:
    Debts::Side m_side;
};
