#pragma once

#include "core/money.h"
#include "widgets/editdialog.h"

class MoneyEdit;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

// The exchange dialog "新增兑换赠品" / "修改兑换赠品": the member by card
// number with the points, the handler, the gift by code (looked up while the
// mark `SAO` is "sao") or from the gift picker, the quantity and the points
// it takes (`Edit9` = quantity × points base, recomputed whenever either
// changes). Saving goes through Exchange::save; in add mode the dialog stays
// open for the next gift of the same member.
class TFtjdui1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjdui1(QWidget *parent = nullptr);

    void prepareAdd();
    // The current row of the exchange query.
    void prepareEdit();

    QDateEdit *DateTimePicker1;
    QLineEdit *Edit1;  // card number
    QLineEdit *Edit2;  // member name
    QLineEdit *Edit11; // member points
    QLineEdit *Edit3;  // handler
    QLineEdit *Edit4;  // gift code
    QLineEdit *Edit5;  // gift name
    QLineEdit *Edit6;  // unit
    QLineEdit *Edit7;  // points per unit
    MoneyEdit *Edit8;  // quantity
    QLineEdit *Edit9;  // points taken
    QLineEdit *Edit10; // remark
    QLabel *SAO;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;

    void pickMember();  // SpeedButton1
    void pickHandler(); // SpeedButton2
    void pickGift();    // SpeedButton3

protected:
    void save() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void lookUpMember();
    void lookUpGift();
    void recompute();

    qint64 m_id = 0;
};
