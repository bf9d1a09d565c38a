#pragma once

#include "db/sqlvalue.h"
#include "widgets/querydialog.h"

#include <QDate>
#include <QStringList>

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

    // The conditions as typed, turned into the lines after "from kh".
    struct Conditions
    {
        QString bm, mc, lxdh, lxdz;
        int birthday = 0;   // 0 全部, 1 今天, 2 明天, 3 后天
        int state = 0;      // 0 全部, 1 可用, 2 不可用
        bool dates = false; // "日期从"
        QDate from, to;
    };
    static QStringList lines(const Conditions &c, const QDate &today, Bindings &bindings);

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
