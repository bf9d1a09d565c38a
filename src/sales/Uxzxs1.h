#pragma once

#include "bill.h"

#include <QDialog>
#include <optional>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The held-bill picker "选择挂单（未审销售单）": lists the held bills on the
// shared header query; choosing one takes it back into the till's Bill (which
// refuses a bill open on another till).
class TFxzxs1 : public QDialog
{
    Q_OBJECT
public:
    TFxzxs1(QWidget *parent, Bill &bill);

    DataGrid *DBGrid1;
    QLineEdit *Edit1; // card number
    QLineEdit *Edit2; // member name
    QCheckBox *CheckBox1;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QPushButton *cha, *xuan, *guan;

    void runQuery(); // cha
    bool choose();   // xuan
    // The held bill taken back, once chosen.
    const std::optional<HeldBill> &takenBack() const { return m_taken; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Bill &m_bill;
    std::optional<HeldBill> m_taken;
};
