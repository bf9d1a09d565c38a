#pragma once

#include <QDialog>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TFtjxsd1;

// The held-bill picker "选择挂单（未审销售单）": lists the held bills on the
// shared header query and loads the chosen one back into the till.
class TFxzxs1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFxzxs1(TFtjxsd1 *bill);

    DataGrid *DBGrid1;
    QLineEdit *Edit1; // card number
    QLineEdit *Edit2; // member name
    QCheckBox *CheckBox1;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QPushButton *cha, *xuan, *guan;

    void runQuery(); // cha
    bool choose();   // xuan

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TFtjxsd1 *m_bill;
};
