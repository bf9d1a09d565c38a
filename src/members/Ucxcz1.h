#pragma once

#include "widgets/querydialog.h"

class QComboBox;
class QLineEdit;

// "按条件查询" of the top-ups: kind (all, top-ups, withdrawals), card number,
// name, employee and an optional date range.
class TFcxcz1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxcz1(QWidget *parent = nullptr);

    QComboBox *ComboBox1; // 类型
    QLineEdit *Edit1;     // 会员卡号
    QLineEdit *Edit2;     // 会员姓名
    QLineEdit *Edit3;     // 员工

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;
};
