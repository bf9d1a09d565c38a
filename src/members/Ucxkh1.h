#pragma once

#include "members/memberqueries.h"
#include "widgets/querydialog.h"

class QComboBox;
class QLineEdit;

// The member query "按条件查询": card number, name, phone, address,
// birthday today / tomorrow / the day after, usable mark and the card
// opening dates.
class TFcxkh1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxkh1(QWidget *parent = nullptr);

    // The conditions as typed (MemberQueries::memberConditions turns them
    // into the lines after "FROM kh").
    using Conditions = MemberQueries::MemberFilter;
    Conditions conditions() const;

    QLineEdit *Edit1; // 卡号
    QLineEdit *Edit2; // 姓名
    QComboBox *ComboBox1; // 生日
    QComboBox *ComboBox2; // 状态
    QLineEdit *Edit3; // 电话
    QLineEdit *Edit4; // 地址

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;
};
