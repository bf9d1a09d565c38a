#pragma once

#include "widgets/editdialog.h"

class MoneyEdit;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

// The add/edit dialog of an income or expense. The kind is "收入" or
// "支出"; the item is typed or chosen from the item list.
class TFtjszfx1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjszfx1(QWidget *parent = nullptr);

    void prepareAdd();
    void prepareEdit();

    QDateEdit *DateTimePicker1;
    QLineEdit *Edit1; // handler
    QComboBox *ComboBox1; // kind
    QLineEdit *Edit2; // item
    MoneyEdit *Edit3; // amount
    QLineEdit *Edit4; // remark
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;

    void pickHandler(); // SpeedButton1
    void pickItem();    // SpeedButton2

protected:
    void save() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 m_id = 0;
};
