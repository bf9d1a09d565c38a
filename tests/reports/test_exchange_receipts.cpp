/*
 * Checks the receipt output chain. ReceiptText turns a BillReceipt or TopUpReceipt into GBK lines
 * ending in CRLF, laid out on a 32-byte width; ReceiptPort::framed wraps the bytes with printer
 * commands; ReceiptPort::send delivers them to a device path or over TCP to a host:port.
 * ReceiptPrint picks among these by the shop's print mode: the text receipt through the port for
 * one mode, a drawn form through Rpt for the form modes, and nothing for the rest. Port tests
 * stand up fake printers from TestPorts and reset the static port path and timeout after each
 * test.
 */
#include "reports/receiptport.h"
#include "reports/receiptprint.h"
#include "reports/reportengine.h"
#include "reports/receipttext.h"
#include "support/msgrecorder.h"
#include "support/receiptports.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// If this Qt build lacks a GBK decoder, the EXPECT fails and the comparison still runs on whatever
// comes back.
QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    EXPECT_TRUE(decoder.isValid());
    return decoder.decode(bytes);
}

// Every line, the last included, ends in CRLF, as in the receipt bytes.
QString crlf(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

BillReceipt memberBill()
{
    BillReceipt b;
    b.heading = QStringLiteral("示例美容店"); // 10 bytes
    b.billNumber = QStringLiteral("XS202612120001");
    b.printedAt = QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7));
    b.cardNumber = QStringLiteral("1001");
    b.memberName = QStringLiteral("李四");
    b.memberLevel = QStringLiteral("金卡会员");
    // Each item prints as a name line followed by a quantity x price = amount line, such as
    // 2x19.5=39.
    b.lines = {{QStringLiteral("洗发水"), QStringLiteral("瓶"), Money::fromInt(2), Money::parse(u"19.50"),
                Money::parse(u"39")},
               {QStringLiteral("剪发"), QStringLiteral("次"), Money::fromInt(1), Money::parse(u"20.25"),
                Money::parse(u"20.25")}};
    // 39 + 20.25 = 59.25 due; 50 on card plus 10 in cash leaves 0.75 change.
    b.amountDue = Money::parse(u"59.25");
    b.cardPayment = Money::parse(u"50");
    b.cashPayment = Money::parse(u"10");
    b.change = Money::parse(u"0.75");
    // Points print with two decimals, unlike the money lines.
    b.points = Money::parse(u"59.25");
    b.pointsAfter = Money::parse(u"159.25");
    b.receiptFooter1 = QStringLiteral("谢谢惠顾");
    b.receiptFooter2 = QStringLiteral("欢迎再来");
    return b;
}

TopUpReceipt memberTopUp()
{
    TopUpReceipt t;
    t.heading = QStringLiteral("示例美容店");
    t.printedAt = QDateTime(QDate(2026, 12, 12), QTime(18, 30, 0));
    t.cardNumber = QStringLiteral("1001");
    t.memberName = QStringLiteral("李四");
    // Balance after is balanceBefore plus amount: 100 + 200.05 = 300.05, printed as 300.1.
    t.amount = Money::parse(u"200.05");
    t.balanceBefore = Money::parse(u"100");
    t.handler = QStringLiteral("王五");
    t.receiptFooter1 = QStringLiteral("谢谢惠顾");
    t.receiptFooter2 = QString();
    return t;
}

// Spaces11 centres the 10-byte heading: (32 − 10) / 2 = 11. Rule fills a whole 32-byte line.
const QString Spaces11(11, u' ');
const QString Rule(32, u'-');

TEST(TextReceipt, BillLinesInOrderAsGbkWithCrLf)
{
    const QByteArray bytes = ReceiptText::bill(memberBill());
    // Money lines show one rounded decimal (59.25 → 59.3, 0.75 → 0.8, 50 → 50.0), while item lines
    // drop trailing zeros (19.50 → 19.5). The bill ends with six empty lines.
    EXPECT_EQ(fromGbk(bytes), crlf({Spaces11 + "示例美容店", "", "单号：XS202612120001", "日期：2026-12-12  09:05:07", "",
                                    "消费项目      数量          金额", Rule, "洗发水", "          2x19.5=39", "剪发",
                                    "          1x20.25=20.25", Rule, "应付：人民币59.3", "付款：人民币50.0",
                                    "现金：人民币10.0", "找零：人民币0.8", "会员：1001 李四", "积分：59.25 总分：159.25", "谢谢惠顾",
                                    "欢迎再来", "", "", "", "", "", ""}));
    // GBK bytes, not UTF-8: "单号：" is B5A5 BAC5 A3BA.
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("b5a5bac5a3ba") + "XS202612120001\r\n"));
    // The column heading is exactly 32 bytes wide.
    EXPECT_EQ(ReceiptText::toGbk(QStringLiteral("消费项目      数量          金额")).size(), 32);
}

TEST(TextReceipt, TopUpLinesInOrder)
{
    // After the single footer, the top-up ends with seven empty lines.
    EXPECT_EQ(fromGbk(ReceiptText::topUp(memberTopUp())),
              crlf({Spaces11 + "示例美容店", "", "日期：2026-12-12  18:30:00", "会员：1001 李四",
                    "本次充款：人民币200.1", "卡内余额：人民币300.1", "经办人：王五", "谢谢惠顾", "", "", "", "", "",
                    "", ""}));
    TopUpReceipt withdrawal = memberTopUp();
    // A negative amount prints with its sign and lowers the balance: 100 − 30 = 70.0.
    withdrawal.amount = Money::parse(u"-30");
    const QString text = fromGbk(ReceiptText::topUp(withdrawal));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n本次充款：人民币-30.0\r\n卡内余额：人民币70.0\r\n")));
}

TEST(TextReceipt, NoMemberLinesForCustomersWithoutCard)
{
    BillReceipt b = memberBill();
    b.memberLevel = QStringLiteral("无卡顾客");
    // Card "0" drops the member and points lines from the bill, and the member line from the
    // top-up.
    b.cardNumber = QStringLiteral("0");
    const QString bill = fromGbk(ReceiptText::bill(b));
    EXPECT_FALSE(bill.contains(QStringLiteral("会员：")));
    EXPECT_FALSE(bill.contains(QStringLiteral("积分：")));
    // With no member lines, the change line runs straight into the footer.
    EXPECT_TRUE(bill.contains(QStringLiteral("找零：人民币0.8\r\n谢谢惠顾\r\n")));

    TopUpReceipt t = memberTopUp();
    t.cardNumber = QStringLiteral("0");
    const QString topUp = fromGbk(ReceiptText::topUp(t));
    EXPECT_FALSE(topUp.contains(QStringLiteral("会员：")));
    EXPECT_TRUE(topUp.contains(QStringLiteral("18:30:00\r\n本次充款：")));
}

TEST(TextReceipt, HeaderCentredByBytes)
{
    const struct
    {
        QString header;
        int spaces;
    } cases[] = {
        {QStringLiteral("示例美容店"), 11},                           // 10 bytes
        {QStringLiteral("abc") + QString(15, QChar(0x7F8E)), 0},      // 33 bytes
        {QString(16, QChar(0x7F8E)), 0},                              // 32 bytes
        {QString(15, QChar(0x7F8E)), 1},                              // 30 bytes
        {QStringLiteral("Salon"), 13},                                // 5 bytes
        {QString(), 16},
    };
    // Spaces are (32 − GBK bytes) / 2, rounded down, with none at 32 bytes or more: 30 → 1, 5 →
    // 13, empty → 16, and the "abc" header, 3 + 30 = 33 bytes, gets 0.
    for (const auto &c : cases) {
        const QByteArray line = ReceiptText::centred(c.header);
        EXPECT_EQ(line, QByteArray(c.spaces, ' ') + ReceiptText::toGbk(c.header)) << c.header.toStdString();
    }
}

TEST(TextReceipt, CharacterWithoutGbkCodeBecomesQuestionMark)
{
    // Each character with no GBK code becomes one '?', the emoji included, although it takes two
    // UTF-16 units.
    EXPECT_EQ(ReceiptText::toGbk(QStringLiteral("元€😀A")), QByteArray::fromHex("d4aa80") + "?A");
}

class PortTest : public ::testing::Test
{
protected:
    // Port path and timeout are static, so they are cleared here before they can reach later
    // tests.
    void TearDown() override
    {
        ReceiptText::setPortPath({});
        ReceiptPort::setTimeoutMs(0);
    }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
    MsgRecorder messages;
};

// The printer behind the port gets the reset, the receipt's GBK lines in
// order, and the cut last when the shop ticks it.
TEST_F(PortTest, APrinterBehindTheFifoGetsResetTextAndCut)
{
    // FifoPrinter reads from a FIFO at this path and hands back what it received through take().
    TestPorts::FifoPrinter printer(path("lp0"));
    ASSERT_TRUE(printer.isOpen());
    const QByteArray text = ReceiptText::bill(memberBill());
    for (const bool cut : {false, true}) {
        const ReceiptPort::Result r = ReceiptPort::send(path("lp0"), ReceiptPort::framed(text, cut));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const QByteArray got = printer.take();
        EXPECT_TRUE(got.startsWith(QByteArray("\x1b\x40", 2)));
        EXPECT_EQ(got.mid(2, text.size()), text);
        // Two bytes of ESC @ come before the text; the three-byte GS V cut is added only when cut
        // is true.
        EXPECT_EQ(got.size(), text.size() + 2 + (cut ? 3 : 0)) << "GS V last when cut";
        EXPECT_EQ(got.endsWith(QByteArray("\x1d\x56\x01", 3)), cut);
    }
}

// A port that is not there is never created, and a plain file is no printer.
TEST_F(PortTest, AMissingPortOrAPlainFileIsRefusedAndNothingIsCreated)
{
    QFile plain(path("lp1"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct
    {
        QString port;
        QString says;
    } cases[] = {
        {path("lp0"), QStringLiteral("找不到小票打印机 ") + path("lp0")},
        {path("missing/lp0"), QStringLiteral("找不到小票打印机 ") + path("missing/lp0")},
        {path("lp1"), path("lp1") + QStringLiteral(" 不是打印机端口")},
    };
    for (const auto &c : cases) {
        const ReceiptPort::Result r = ReceiptPort::send(c.port, ReceiptPort::framed("x\r\n", false));
        EXPECT_FALSE(r.ok) << c.port.toStdString();
        EXPECT_TRUE(r.error.startsWith(c.says)) << r.error.toStdString();
    }
    // send neither creates the missing lp0 nor writes to the plain file lp1.
    EXPECT_FALSE(QFile::exists(path("lp0")));
    EXPECT_EQ(QFileInfo(path("lp1")).size(), 0);
}

// A FIFO nobody reads stands for a printer that takes no data: the port
// gives up within its timeout and the window's thread keeps running.
TEST_F(PortTest, APortThatTakesNoDataIsReportedWithinTheTimeoutWhileTheWindowRuns)
{
    // A FIFO with no reader, so the send can't complete and the 800 ms timeout must end it.
    ASSERT_EQ(::mkfifo(path("lp0").toLocal8Bit().constData(), 0600), 0);
    ReceiptPort::setTimeoutMs(800);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    const ReceiptPort::Result r = ReceiptPort::send(path("lp0"), ReceiptPort::framed("x\r\n", false));
    const qint64 took = clock.elapsed();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("小票打印机没有响应"))) << r.error.toStdString();
    // The elapsed time must fall between 700 and 3000 ms; at least 5 ticks of the 50 ms timer show
    // that the event loop ran during the wait.
    EXPECT_GE(took, 700);
    EXPECT_LT(took, 3000);
    EXPECT_GE(ticks, 5) << "the window's timers ran while the port was waited for";
}

TEST_F(PortTest, ANetworkReceiptPrinterGetsTheBytesOverTcp)
{
    TestPorts::TcpPrinter printer;
    const QByteArray bytes = ReceiptPort::framed(ReceiptText::topUp(memberTopUp()), true);
    const ReceiptPort::Result r = ReceiptPort::send(printer.address(), bytes);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(printer.take(), bytes);

    // Nobody listening: said at once, naming the address.
    QString refused;
    {
        // Once gone is destroyed nothing listens on its address, so sending there is refused at
        // once.
        TestPorts::TcpPrinter gone;
        refused = gone.address();
    }
    const ReceiptPort::Result no = ReceiptPort::send(refused, bytes);
    EXPECT_FALSE(no.ok);
    EXPECT_TRUE(no.error.contains(refused)) << no.error.toStdString();
}

TEST(ReceiptPortAddress, NetworkAddressesAndDevicePaths)
{
    const struct
    {
        const char *port;
        bool network;
        const char *host;
        int tcp;
    } cases[] = {
        {"192.168.1.100:9100", true, "192.168.1.100", 9100},
        {" printer.local:9100 ", true, "printer.local", 9100},
        {"/dev/lp0", false, "", 0},
        {"/dev/usb/lp0", false, "", 0},
        {"192.168.1.100", false, "", 0},
        {"192.168.1.100:0", false, "", 0},
        {"192.168.1.100:70000", false, "", 0},
        {":9100", false, "", 0},
    };
    // A network address is a trimmed host:port with a nonempty host and a port from 1 to 65535;
    // anything else, device paths included, is not.
    for (const auto &c : cases) {
        QString host;
        quint16 tcp = 0;
        EXPECT_EQ(ReceiptPort::isNetworkAddress(QString::fromUtf8(c.port), &host, &tcp), c.network) << c.port;
        if (c.network) {
            EXPECT_EQ(host.toStdString(), c.host);
            EXPECT_EQ(tcp, c.tcp);
        }
    }
}

TEST_F(PortTest, PrintModeChoosesTheTextReceiptOrNothing)
{
    TestPorts::FifoPrinter printer(path("lp0"));
    // The port for the text receipt comes from setPortPath, not from the shop settings.
    ReceiptText::setPortPath(path("lp0"));
    ReceiptPrint::ShopSettings shop;
    shop.mode = QStringLiteral("并口小票");
    shop.heading = QStringLiteral("本店");
    shop.billFooter1 = QStringLiteral("单据脚注");
    shop.receiptFooter1 = QStringLiteral("小票脚注");
    BillReceipt bill = memberBill();
    // With the bill heading cleared, the shop's heading 本店 is used: 4 bytes, so 14 spaces.
    bill.heading.clear();
    const ReceiptPrint::Printed p = ReceiptPrint::printBill(nullptr, bill, shop);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_TRUE(p.sent);
    // mid(2) drops the ESC @ reset before decoding.
    const QString printed = fromGbk(printer.take().mid(2));
    // Heading and receipt footers come from the shop settings.
    EXPECT_TRUE(printed.startsWith(QString(14, u' ') + QStringLiteral("本店\r\n")));
    EXPECT_TRUE(printed.contains(QStringLiteral("\r\n小票脚注\r\n")));
    EXPECT_FALSE(printed.contains(QStringLiteral("单据脚注")));

    // Modes that print no text receipt leave the port alone and are no failure.
    for (const QString &mode : {QStringLiteral("不打印"), QString(), QStringLiteral("并口小票 ")}) {
        shop.mode = mode;
        EXPECT_TRUE(ReceiptPrint::printBill(nullptr, bill, shop));
        EXPECT_FALSE(ReceiptPrint::printTopUp(nullptr, memberTopUp(), shop).sent);
    }
    // Nothing reached the printer in any of the three modes.
    EXPECT_TRUE(printer.take(200).isEmpty());
    EXPECT_TRUE(messages.messages.empty()) << "the caller says what happened";

    // A port failure reaches the caller, in words.
    shop.mode = QStringLiteral("并口小票");
    ReceiptText::setPortPath(path("missing/lp0"));
    const ReceiptPrint::Printed failed = ReceiptPrint::printTopUp(nullptr, memberTopUp(), shop);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains(path("missing/lp0")));
}

TEST(ReceiptPrintMode, FormModesPrintTheirFormWithTheShopTexts)
{
    QList<Rpt::Rendered> printed;
    bool printerWorks = true;
    // The handler takes the place of real printing: it keeps each rendered form and fails with an
    // error text while printerWorks is false.
    Rpt::Printers::setPrintHandler([&](const Rpt::Rendered &r, QString *error) {
        printed << r;
        if (!printerWorks && error)
            *error = QStringLiteral("打印机脱机");
        return printerWorks;
    });
    MsgRecorder messages;
    const struct
    {
        QString mode;
        // Expected paper width in millimetres.
        double width;
    } cases[] = {{"USB口小票1", 57}, {"USB口小票2", 57}, {"普通单据", 241}};
    // Job names tell the documents apart in the print queue.
    EXPECT_EQ(ReceiptForms::jobName(memberBill()).toStdString(), "消费单 XS202612120001");
    for (const auto &c : cases) {
        ReceiptPrint::ShopSettings shop;
        shop.mode = c.mode;
        shop.heading = QStringLiteral("本店抬头");
        shop.billFooter1 = QStringLiteral("单据脚注");
        shop.receiptFooter1 = QStringLiteral("小票脚注");
        printed.clear();
        printerWorks = true;
        EXPECT_TRUE(ReceiptPrint::printBill(nullptr, memberBill(), shop)) << c.mode.toStdString();
        EXPECT_TRUE(ReceiptPrint::printTopUp(nullptr, memberTopUp(), shop)) << c.mode.toStdString();
        ASSERT_EQ(printed.size(), 2) << c.mode.toStdString();
        for (const Rpt::Rendered &r : printed) {
            EXPECT_NEAR(r.paperMm.width(), c.width, 0.5) << c.mode.toStdString();
            ASSERT_FALSE(r.pages.isEmpty());
            const QString texts = r.pages.first().texts().join(u'|');
            EXPECT_TRUE(texts.contains(QStringLiteral("本店抬头"))) << texts.toStdString();
            // Narrow forms carry the receipt footer and the wide form carries the bill footer.
            EXPECT_TRUE(texts.contains(c.width > 100 ? QStringLiteral("单据脚注") : QStringLiteral("小票脚注")))
                << texts.toStdString();
        }
        printerWorks = false;
        // A failing print handler makes printBill report failure.
        EXPECT_FALSE(ReceiptPrint::printBill(nullptr, memberBill(), shop)) << c.mode.toStdString();
    }
    // Restores normal printing for later tests.
    Rpt::Printers::setPrintHandler({});
}

TEST(ReceiptPrintMode, FormOfEachMode)
{
    EXPECT_EQ(ReceiptPrint::formOf(QStringLiteral("USB口小票1")), ReceiptForm::Narrow);
    EXPECT_EQ(ReceiptPrint::formOf(QStringLiteral("USB口小票2")), ReceiptForm::NarrowNoMargins);
    EXPECT_EQ(ReceiptPrint::formOf(QStringLiteral("普通单据")), ReceiptForm::FullSize);
    // 并口小票 has no form because it prints through the port; 不打印 has none because it prints nothing.
    EXPECT_EQ(ReceiptPrint::formOf(QStringLiteral("并口小票")), std::nullopt);
    EXPECT_EQ(ReceiptPrint::formOf(QStringLiteral("不打印")), std::nullopt);
}

} // namespace
