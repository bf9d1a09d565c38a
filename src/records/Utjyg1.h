#pragma once

#include "widgets/editdialog.h"

class MoneyEdit;
class QComboBox;
class QLineEdit;

// The employee dialog: adds employees one after another ("新增") or changes
// the current employee of the employee query ("修改").
class TFtjyg1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjyg1(QWidget *parent = nullptr);

    // Prepared as the employee list opens it: "新增员工资料" with empty fields
    // (salary "0", the sex list keeping "男"), or "修改员工资料" with the current
    // row of the employee query.
    void prepareAdd();
    void prepareEdit();

    // Opens the dialog modally in that mode, with `parent` as its opener.
    static void runAdd(QWidget *parent);
    static void runEdit(QWidget *parent);

    QLineEdit *Edit1;     // xm
    QComboBox *ComboBox1; // xb
    QLineEdit *Edit2;     // zw
    QLineEdit *Edit3;     // bm
    QLineEdit *Edit4;     // dh
    QLineEdit *Edit5;     // dz
    MoneyEdit *Edit6;     // jbgz
    QLineEdit *Edit7;     // sfz
    QLineEdit *Edit8;     // bz

protected:
    void save() override;
};
