#pragma once

#include "core/money.h"
#include "reports/receiptforms.h"
#include "reports/receiptprint.h"

#include "posting.h"

#include <QDialog>
#include <optional>

class MoneyEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Bill;

// The checkout "结帐收款" of the bill open in the till: the card pays what the
// balance allows, cash the rest, the change is shown; confirming checks the
// signs and the sum, prints the receipt when asked, and saves and posts the
// bill in one transaction.
class TFzhaoling1 : public QDialog
{
    Q_OBJECT
public:
    // The checkout of `bill` as the till filled it (`header`, and the member's
    // level for the receipt).
    TFzhaoling1(QWidget *parent, Bill &bill, const Posting::BillHeader &header, const QString &memberLevel);

    QLineEdit *bcjf;
    MoneyEdit *yse;
    QLineEdit *ye;
    MoneyEdit *zhifu;
    MoneyEdit *zhifu2;
    QLineEdit *zhaoling;
    QLabel *zjf; // hidden: the member's points after the bill
    QCheckBox *CheckBox1;
    QToolButton *SpeedButton1; // 付清
    QPushButton *BitBtn1;      // 确定收款
    QPushButton *BitBtn2;      // 预览大单
    QPushButton *BitBtn3;      // 返回

    // The values handed over by the bill window: the amount due is the bill
    // total written with "0.0".
    void fill(Money points, Money pointsAfter, Money billTotal, Money balance);

    void payRest();  // 付清
    void confirm();  // 确定收款
    void preview();  // 预览大单

    // The change as the field shows it, and whether it is drawn in red.
    bool changeIsNegative() const { return m_changeNegative; }
    // True after a confirmed checkout that reached the daily number limit:
    // the bill window closes too, so that no bill is saved under that number.
    bool billWindowMustClose() const { return m_billMustClose; }
    bool isPosted() const { return m_done; }

    BillReceipt receipt() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void defaultCardPayment();
    void updateChange();
    std::optional<Money> read(MoneyEdit *field, const QString &name);
    // Says what became of the receipt of the bill just saved.
    void tellPrinted(const ReceiptPrint::Printed &printed, const QString &billNumber);

    Bill &m_bill;
    Posting::BillHeader m_header;
    QString m_level;
    bool m_done = false;
    bool m_busy = false;
    bool m_billMustClose = false;
    bool m_changeNegative = false;
};
