#pragma once

#include "memberrecord.h"
#include "widgets/editdialog.h"

class MoneyEdit;
class QComboBox;
class QLineEdit;
class QToolButton;

// The member dialog "新增会员资料" / "修改会员资料" on the member query.
// The level and its discount come from the level window (`SpeedButton1`,
// a double click on `dj`, or Enter on an empty `dj`): the discount is copied,
// later changes of the level do not reach the member.
class TFtjkh1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjkh1(QWidget *parent = nullptr);

    // Add mode as the member list starts it: level "无卡顾客", discount 1,
    // sex "女". `withLevel` false (the picker's add) leaves the level empty,
    // so that one must be picked before saving.
    void prepareAdd(bool withLevel = true);
    // Edit mode on the member query's current row.
    void prepareEdit();

    static void runAdd(QWidget *parent, bool withLevel = true);
    static void runEdit(QWidget *parent);

    // Opens the level window; its choice fills `dj` and `zk`.
    void chooseLevel();

    QLineEdit *bm;
    QLineEdit *mm;
    QLineEdit *mc;
    QComboBox *xb;
    MoneyEdit *ye;
    QLineEdit *csrq;
    QLineEdit *dj;
    QLineEdit *zk;
    QToolButton *SpeedButton1;
    QLineEdit *lxdh;
    QLineEdit *lxdz;
    QLineEdit *bz;
    MoneyEdit *zjf;
    MoneyEdit *zxf;

protected:
    void save() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 m_id = 0;              // the member edited
    MemberRecord::Fields m_shown; // as the dialog was filled with it
};
