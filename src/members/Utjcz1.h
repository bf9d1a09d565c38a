#pragma once

#include "core/money.h"
#include "members/topup.h"
#include "widgets/editdialog.h"

#include <vector>

class MoneyEdit;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The top-up dialog "新增会员充款" / "修改会员充款": the member by card number
// (typed or picked), the card password, the amount paid (negative for a
// withdrawal) and the bonus the shop's tiers give for it (which the operator
// may change), the handler and a remark; the receipt is printed first when
// asked for. Saving goes through TopUp::save.
class TFtjcz1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjcz1(QWidget *parent = nullptr);

    // "新增": today, nothing filled. "修改": the current row of the top-up
    // query.
    void prepareAdd();
    void prepareEdit();

    QDateEdit *DateTimePicker1;
    QLineEdit *hybm;
    QLineEdit *hymc;
    QLineEdit *mm;
    QLineEdit *ye;
    MoneyEdit *je;
    MoneyEdit *zs; // the bonus
    QLineEdit *jsr;
    QLineEdit *bz;
    QCheckBox *CheckBox1;
    QPushButton *dayin;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;

    void pickMember();  // SpeedButton1
    void pickHandler(); // SpeedButton2
    void printReceipt(); // dayin

protected:
    void save() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void lookUpMember();
    void offerBonus();

    qint64 m_id = 0;
    bool m_found = false;
    bool m_reading = false;
    QString m_password; // the found member's
    Money m_balance;    // the found member's
    std::vector<TopUp::Tier> m_tiers;
};
