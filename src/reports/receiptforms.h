#pragma once

#include "core/money.h"
#include "reports/reportengine.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;

// The printed receipts of a consumption bill and of a top-up, laid out on the
// report engine: the 57 mm roll forms and the full-size continuous forms.
// Every input is a plain value taken from the windows at the moment of
// printing; nothing is read from the database here.

enum class ReceiptForm {
    Narrow,          // 57 mm roll, 5 mm left and 4 mm right margins (TFdyxsd2, TFdycz2)
    NarrowNoMargins, // 57 mm roll, no side margins (TFdyxsd3, TFdycz3)
    FullSize,        // 241 mm x 93 mm continuous form (TFdyxsd1, TFdycz1)
};

struct BillLine
{
    QString name;  // ppgg
    QString unit;  // dw
    Money qty;     // sl
    Money price;   // jg
    Money amount;  // je
};

struct BillReceipt
{
    QString heading;      // danwei.mcdy
    QString billNumber;   // dh
    QString billDate;     // the bill's date "yyyy-mm-dd" (full-size form)
    QDateTime printedAt;  // the clock's moment (57 mm forms); invalid: Clock::now()
    QString cardNumber;   // hybm
    QString memberName;   // hymc
    QString memberLevel;  // dj; "无卡顾客" prints no member and no points
    QString remark;       // bz
    QString salesperson;  // jsr
    QString operatorName; // the current operator (STyhm)
    QList<BillLine> lines;
    Money totalQty;       // E1
    Money total;          // E2
    Money amountDue;      // yse
    Money cardPayment;    // zhifu
    Money cashPayment;    // zhifu2, printed under the card payment
    Money change;         // zhaoling
    Money points;         // bcjf
    Money pointsAfter;    // zjf, the member's points after the bill
    QString billFooter1, billFooter2;       // dybz1, dybz2 (full-size form)
    QString receiptFooter1, receiptFooter2; // dybz3, dybz4 (57 mm forms)
    QString reprintMark;  // "（补打）" on a receipt printed again later
};

struct TopUpReceipt
{
    QString heading;      // danwei.mcdy
    QString date;         // the top-up date "yyyy-mm-dd" (full-size form)
    QDateTime printedAt;  // the clock's moment (57 mm forms); invalid: Clock::now()
    QString cardNumber;   // hybm; "0" prints "无卡顾客"
    QString memberName;   // hymc
    Money amount;         // je, negative for a withdrawal
    Money bonus;          // zs, the shop's bonus on top of the amount (0: no line)
    Money balanceBefore;  // ye
    QString handler;      // jsr
    QString remark;       // bz
    QString billFooter1, billFooter2;       // dybz1, dybz2 (full-size form)
    QString receiptFooter1, receiptFooter2; // dybz3, dybz4 (57 mm forms)
    QString reprintMark;  // "（补打）" on a receipt printed again later
};

namespace ReceiptForms {
// The print job's name: what the queue shows ("消费单 XS202612130001").
QString jobName(const BillReceipt &bill);
QString jobName(const TopUpReceipt &topUp);
// The forms laid out into pages (for checks and for the preview).
Rpt::Rendered layOutBill(const BillReceipt &bill, ReceiptForm form);
Rpt::Rendered layOutTopUp(const TopUpReceipt &topUp, ReceiptForm form);
// "(大写)" + the amount in Chinese capitals; a negative amount gives the
// capitals of its absolute value followed by "(退)".
QString capitalsText(Money amount);
} // namespace ReceiptForms

// Prints the form on the destination's printer, without preview; says what
// became of it (nothing is shown here).
Rpt::Printers::Outcome printBillForm(const BillReceipt &bill, ReceiptForm form,
                                     const Rpt::Printers::Destination &to = {}, QWidget *parent = nullptr);
Rpt::Printers::Outcome printTopUpForm(const TopUpReceipt &topUp, ReceiptForm form,
                                      const Rpt::Printers::Destination &to = {}, QWidget *parent = nullptr);
// Shows the full-size bill (TFdyxsd1) in the preview window "打印预览".
void previewBillForm(const BillReceipt &bill, QWidget *parent);
