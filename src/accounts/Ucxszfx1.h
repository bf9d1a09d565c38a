#pragma once

#include "widgets/querydialog.h"

class QComboBox;
class QLineEdit;

// "按条件查询" of the other income and expenses: kind, item, handler and an
// optional date range.
class TFcxszfx1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxszfx1(QWidget *parent = nullptr);

    QComboBox *ComboBox1; // 类别
    QLineEdit *Edit1;     // 收支项目
    QLineEdit *Edit2;     // 员工

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;
};
