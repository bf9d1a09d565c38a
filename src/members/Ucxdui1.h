#pragma once

#include "widgets/querydialog.h"

class QComboBox;
class QLineEdit;

// "按条件查询" of the exchanges: audit state, member, gift code and name,
// employee and an optional date range.
class TFcxdui1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxdui1(QWidget *parent = nullptr);

    QComboBox *ComboBox1; // 审核
    QLineEdit *Edit4;     // 会员
    QLineEdit *Edit1;     // 编码
    QLineEdit *Edit2;     // 赠品名称
    QLineEdit *Edit3;     // 员工

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;
};
