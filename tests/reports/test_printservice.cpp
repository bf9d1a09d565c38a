// Receipts and bills through a real print service: a private cupsd that the
// test starts in a folder of its own, with PDF queues whose device is a file,
// read back with poppler's pdfinfo.

#include "reports/printservice.h"
#include "reports/receiptprint.h"
#include "support/privatecups.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

std::string s(const QString &q) { return q.toStdString(); }
Money m(const char *text) { return Money::parse(QString::fromLatin1(text)); }

class PrintServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(cups.start(&error)) << s(error);
        ASSERT_TRUE(cups.addQueue(QStringLiteral("roll"), &error, QStringLiteral("58x210mm"))) << s(error);
        ASSERT_TRUE(cups.addQueue(QStringLiteral("office"), &error)) << s(error);
    }
    void admin(const char *tool, const QStringList &args)
    {
        QString error;
        ASSERT_TRUE(cups.admin(QString::fromLatin1(tool), args, &error)) << tool << ": " << s(error);
    }
    QString out(const char *queue) const { return cups.out(QString::fromLatin1(queue)); }

    PrivateCups cups;
};

BillReceipt bill(int lines)
{
    BillReceipt b;
    b.billNumber = QStringLiteral("XS202612130001");
    b.billDate = QStringLiteral("2026-12-13");
    b.printedAt = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7));
    b.cardNumber = QStringLiteral("8001");
    b.memberName = QStringLiteral("张三");
    b.memberLevel = QStringLiteral("金卡");
    for (int i = 0; i < lines; ++i)
        b.lines.append({QStringLiteral("洗剪吹%1").arg(i + 1), QStringLiteral("次"), m("1"), m("30"), m("30")});
    b.totalQty = Money::fromInt(lines);
    b.total = b.amountDue = b.cashPayment = m("30") * Money::fromInt(lines);
    return b;
}

ReceiptPrint::ShopSettings shop(const char *mode)
{
    ReceiptPrint::ShopSettings s;
    s.mode = QString::fromUtf8(mode);
    s.heading = QStringLiteral("丽人坊");
    s.receiptPrinter = QStringLiteral("roll");
    s.documentPrinter = QStringLiteral("office");
    return s;
}

// A receipt is one page the roll's width and as long as its lines, on the
// receipt printer; the full-size bill goes to the printer for bills, on its
// paper. Each form reaches only its own printer.
TEST_F(PrintServiceTest, EachFormPrintsOnItsPrinterAndItsPaper)
{
    struct Case
    {
        const char *mode;
        int lines;
        const char *queue;
        double width, minLength, maxLength;
    };
    const Case cases[] = {
        {"USB口小票1", 2, "roll", 58, 60, 90},
        {"USB口小票2", 40, "roll", 58, 340, 400},
        {"普通单据", 3, "office", 215.9, 279, 280}, // the Generic PDF printer's default: Letter
    };
    for (const Case &c : cases) {
        const ReceiptPrint::Printed p = ReceiptPrint::printBill(nullptr, bill(c.lines), shop(c.mode));
        ASSERT_TRUE(p.ok) << c.mode << ": " << s(p.error);
        ASSERT_GT(p.job, 0) << c.mode;
        const PrivateCups::Pdf pdf = cups.printed(QString::fromLatin1(c.queue), p.job);
        EXPECT_TRUE(pdf.done) << c.mode;
        EXPECT_EQ(pdf.pages, 1) << c.mode << " " << c.lines;
        EXPECT_NEAR(pdf.pageMm.width(), c.width, 0.6) << c.mode << " " << c.lines;
        EXPECT_GE(pdf.pageMm.height(), c.minLength) << c.mode << " " << c.lines;
        EXPECT_LE(pdf.pageMm.height(), c.maxLength) << c.mode << " " << c.lines;
        const char *other = QByteArray(c.queue) == "roll" ? "office" : "roll";
        EXPECT_EQ(QFileInfo(out(other)).size(), 0) << c.mode << ": nothing on " << other;
    }
}

// What the print service says reaches the operator in plain words; nothing
// of it goes silently to another printer.
TEST_F(PrintServiceTest, APrinterThatCannotPrintIsSaidPlainly)
{
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        ReceiptPrint::ShopSettings settings;
        bool ok;
        const char *says;
    };
    ReceiptPrint::ShopSettings noDefault = shop("USB口小票1");
    noDefault.receiptPrinter.clear();
    const Case cases[] = {
        {"no default printer", [] {}, noDefault, false, "系统没有设置默认打印机"},
        {"disabled", [&] { admin("cupsdisable", {QStringLiteral("roll")}); }, shop("USB口小票1"), true,
         "打印机“roll”已停用，打印任务"},
        {"not accepting jobs", [&] { admin("cupsreject", {QStringLiteral("roll")}); }, shop("USB口小票1"), false,
         "打印机“roll”现在不接受打印任务"},
        {"removed", [&] { admin("lpadmin", {QStringLiteral("-x"), QStringLiteral("roll")}); }, shop("USB口小票1"),
         false, "打印服务中找不到打印机“roll”"},
        {"service stopped", [&] { cups.stop(); }, shop("普通单据"), false,
         "系统的打印服务（CUPS）没有运行"},
    };
    for (const Case &c : cases) {
        c.arrange();
        const ReceiptPrint::Printed p = ReceiptPrint::printBill(nullptr, bill(2), c.settings);
        EXPECT_EQ(p.ok, c.ok) << c.what << ": " << s(p.error);
        const QString said = c.ok ? p.note : p.error;
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.says))) << c.what << ": " << s(said);
    }
    EXPECT_EQ(QFileInfo(out("office")).size(), 0) << "no receipt went to the other printer";
}

// 打印测试 tries the mode chosen: the receipt printer for the 57 mm modes,
// the printer for bills for the full-size bill.
TEST_F(PrintServiceTest, TheTestPrintGoesWhereTheChosenModePrints)
{
    for (const char *mode : {"USB口小票2", "普通单据"}) {
        const ReceiptPrint::Printed p = ReceiptPrint::printTest(nullptr, shop(mode));
        ASSERT_TRUE(p.ok) << mode << ": " << s(p.error);
        const bool receipt = QByteArray(mode) != "普通单据";
        const PrivateCups::Pdf pdf = cups.printed(receipt ? QStringLiteral("roll") : QStringLiteral("office"), p.job);
        EXPECT_TRUE(pdf.done) << mode;
        EXPECT_EQ(pdf.pages, 1) << mode;
        EXPECT_NEAR(pdf.pageMm.width(), receipt ? 58 : 215.9, 0.6) << mode;
    }
    const ReceiptPrint::Printed none = ReceiptPrint::printTest(nullptr, shop("不打印"));
    EXPECT_FALSE(none.ok);
    EXPECT_FALSE(none.sent);
}

TEST_F(PrintServiceTest, ThePrintersOfTheServiceAreListed)
{
    EXPECT_EQ(PrintService::printers(), (QStringList{QStringLiteral("office"), QStringLiteral("roll")}));
    EXPECT_EQ(PrintService::check(QStringLiteral("roll")).state, PrintService::State::Ready);
    admin("lpadmin", {QStringLiteral("-d"), QStringLiteral("office")});
    const PrintService::Printer def = PrintService::check({});
    EXPECT_EQ(def.state, PrintService::State::Ready);
    EXPECT_EQ(s(def.name), "office");
}

} // namespace
