#pragma once

#include "widgets/editdialog.h"
#include "widgets/picker.h"

class QLineEdit;

// The reasons of stock movements "异动原因设置": add, delete, and choose one
// for the movement dialog (its `Edit1`).
class TFrklx1 : public Picker
{
    Q_OBJECT
public:
    explicit TFrklx1(QWidget *opener = nullptr);

    // Shows the list for the opener; true when a reason was chosen.
    static bool pick(QWidget *opener);

    void addReason();    // xin
    void deleteReason(); // chu
};

// "新增异动原因": one reason per save; the dialog stays open for the next.
class TFtjrklx1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjrklx1(QWidget *parent = nullptr);

    QLineEdit *Edit1;

protected:
    void save() override;
};
