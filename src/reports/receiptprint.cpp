/*
 * Routes a bill or top-up receipt to the print path the shop's mode selects: the text receipt
 * through ReceiptText and ReceiptPort, or a laid-out form through printBillForm or printTopUpForm
 * to a destination chosen from the settings. Settings come from the danwei dataset as
 * ShopSettings. applyShop copies the heading and footers into the receipt's copy before either
 * path, so they replace what the caller set. Every path answers with Printed.
 */
#include "receiptprint.h"

#include "core/clock.h"
#include "db/datamodule.h"
#include "receiptport.h"
#include "receipttext.h"

namespace ReceiptPrint {
namespace {

// The mode value that selects the raw text receipt; compared exactly, with no trimming.
const QString TextReceipt = QStringLiteral("并口小票");

// Serves both BillReceipt and TopUpReceipt, which share these five fields, and overwrites whatever
// the caller put in them.
template <class R>
void applyShop(R &receipt, const ShopSettings &shop)
{
    receipt.heading = shop.heading;
    receipt.billFooter1 = shop.billFooter1;
    receipt.billFooter2 = shop.billFooter2;
    receipt.receiptFooter1 = shop.receiptFooter1;
    receipt.receiptFooter2 = shop.receiptFooter2;
}

Printed toPort(const QByteArray &text, const ShopSettings &shop)
{
    // portPath applies a set override, else the trimmed setting, else the first parallel port;
    // framed adds the reset and, when shop.cut is set, the cut.
    const ReceiptPort::Result r =
        ReceiptPort::send(ReceiptText::portPath(shop.port), ReceiptPort::framed(text, shop.cut));
    // sent is true even on failure because the port was tried; note and job stay empty since no
    // print service is involved.
    return {r.ok, true, r.error, {}};
}

Printed fromOutcome(const Rpt::Printers::Outcome &o)
{
    return {o.ok, true, o.error, o.note, o.job};
}

Rpt::Printers::Destination destination(const ShopSettings &shop, ReceiptForm form)
{
    // FullSize goes to the printer for bills, which may mean asking; the 57 mm forms go to the
    // receipt printer with its roll width.
    return form == ReceiptForm::FullSize ? documentDestination(shop) : receiptDestination(shop);
}

} // namespace

ShopSettings shopSettings(const Dataset &danwei)
{
    // A closed or empty row gives empty settings: the mode is empty, formOf finds no form, and
    // printing does nothing.
    if (!danwei.isOpen() || danwei.isEmpty())
        return {};
    ShopSettings s;
    const auto text = [&](const char *field) { return danwei.text(QString::fromLatin1(field)); };
    s.mode = text("dy");
    s.heading = text("mcdy");
    s.billFooter1 = text("dybz1");
    s.billFooter2 = text("dybz2");
    s.receiptFooter1 = text("dybz3");
    s.receiptFooter2 = text("dybz4");
    s.port = text("xpdk");
    s.receiptPrinter = text("xpdyj");
    s.documentPrinter = text("djdyj");
    // toInt gives 0 for empty or non-numeric text, which stands for the common roll; any non-zero
    // qzbj turns the cut on.
    s.rollWidthMm = text("xpkd").toInt();
    s.cut = text("qzbj").toInt() != 0;
    return s;
}

ShopSettings shopSettings()
{
    // Without a data module the settings are empty, as for a closed row.
    return DM1 ? shopSettings(DM1->ATdanwei1) : ShopSettings{};
}

std::optional<ReceiptForm> formOf(const QString &mode)
{
    if (mode == QStringLiteral("USB口小票1"))
        return ReceiptForm::Narrow;
    if (mode == QStringLiteral("USB口小票2"))
        return ReceiptForm::NarrowNoMargins;
    if (mode == QStringLiteral("普通单据"))
        return ReceiptForm::FullSize;
    return std::nullopt;
}

Rpt::Printers::Destination receiptDestination(const ShopSettings &shop)
{
    Rpt::Printers::Destination d;
    d.printer = shop.receiptPrinter;
    d.rollWidthMm = shop.rollWidthMm;
    return d;
}

Rpt::Printers::Destination documentDestination(const ShopSettings &shop)
{
    Rpt::Printers::Destination d;
    // Only the exact AskEachTime text opens the dialog; any other value is a printer name, and
    // empty means the default printer.
    if (shop.documentPrinter == AskEachTime)
        d.ask = true;
    else
        d.printer = shop.documentPrinter;
    return d;
}

Printed printBill(QWidget *parent, BillReceipt bill, const ShopSettings &shop)
{
    applyShop(bill, shop);
    if (shop.mode == TextReceipt)
        return toPort(ReceiptText::bill(bill), shop);
    if (const auto form = formOf(shop.mode))
        return fromOutcome(printBillForm(bill, *form, destination(shop, *form), parent));
    // An unknown mode gives the default Printed, ok true and sent false: printing nothing is not a
    // failure.
    return {};
}

Printed printTopUp(QWidget *parent, TopUpReceipt topUp, const ShopSettings &shop)
{
    applyShop(topUp, shop);
    if (shop.mode == TextReceipt)
        return toPort(ReceiptText::topUp(topUp), shop);
    if (const auto form = formOf(shop.mode))
        return fromOutcome(printTopUpForm(topUp, *form, destination(shop, *form), parent));
    return {};
}

Printed printBill(QWidget *parent, const BillReceipt &bill)
{
    return printBill(parent, bill, shopSettings());
}

Printed printTopUp(QWidget *parent, const TopUpReceipt &topUp)
{
    return printTopUp(parent, topUp, shopSettings());
}

Printed printTest(QWidget *parent, const ShopSettings &shop)
{
    if (shop.mode == TextReceipt)
        return toPort(ReceiptText::testPage(shop.heading), shop);
    const auto form = formOf(shop.mode);
    // Unlike printBill, a test with no printer to use fails, with sent false.
    if (!form)
        return {false, false, QStringLiteral("当前选择的是“暂时不打印”，没有打印机可以测试"), {}};
    BillReceipt b;
    b.billNumber = QStringLiteral("打印测试");
    // A sample bill for a card-less customer, so no member or points lines; it goes through
    // printBill, which applies the shop's heading and footers.
    b.billDate = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    b.memberLevel = ReceiptText::NoCardLevel;
    b.remark = QStringLiteral("小票打印测试");
    b.lines = {{QStringLiteral("打印测试：美容美发 会员消费"), QStringLiteral("次"), Money::parse(u"1"),
                Money::parse(u"12.5"), Money::parse(u"12.5")}};
    b.totalQty = Money::parse(u"1");
    b.total = b.amountDue = b.cashPayment = Money::parse(u"12.5");
    return printBill(parent, b, shop);
}

} // namespace ReceiptPrint
