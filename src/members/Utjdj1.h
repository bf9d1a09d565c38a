#pragma once

#include "widgets/editdialog.h"

class MoneyEdit;
class QLineEdit;

// The level dialog "新增会员等级" / "修改会员等级" on the level query.
class TFtjdj1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjdj1(QWidget *parent = nullptr);

    void prepareAdd();
    // Edit mode on the level query's current row.
    void prepareEdit();

    QLineEdit *Edit1; // level name
    MoneyEdit *Edit2; // discount factor

protected:
    void save() override;
};
