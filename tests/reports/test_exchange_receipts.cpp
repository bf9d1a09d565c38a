#include "reports/receiptprint.h"
#include "reports/reportengine.h"
#include "reports/receipttext.h"
#include "support/msgrecorder.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    EXPECT_TRUE(decoder.isValid());
    return decoder.decode(bytes);
}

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
    b.lines = {{QStringLiteral("洗发水"), QStringLiteral("瓶"), Money::fromInt(2), Money::parse(u"19.50"),
                Money::parse(u"39")},
               {QStringLiteral("剪发"), QStringLiteral("次"), Money::fromInt(1), Money::parse(u"20.25"),
                Money::parse(u"20.25")}};
    b.amountDue = Money::parse(u"59.25");
    b.cardPayment = Money::parse(u"50");
    b.cashPayment = Money::parse(u"10");
    b.change = Money::parse(u"0.75");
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
    t.amount = Money::parse(u"200.05");
    t.balanceBefore = Money::parse(u"100");
    t.handler = QStringLiteral("王五");
    t.receiptFooter1 = QStringLiteral("谢谢惠顾");
    t.receiptFooter2 = QString();
    return t;
}

const QString Spaces11(11, u' ');
const QString Rule(32, u'-');

TEST(TextReceipt, BillLinesInOrderAsGbkWithCrLf)
{
    const QByteArray bytes = ReceiptText::bill(memberBill());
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
    EXPECT_EQ(fromGbk(ReceiptText::topUp(memberTopUp())),
              crlf({Spaces11 + "示例美容店", "", "日期：2026-12-12  18:30:00", "会员：1001 李四",
                    "本次充款：人民币200.1", "卡内余额：人民币300.1", "经办人：王五", "谢谢惠顾", "", "", "", "", "",
                    "", ""}));
    TopUpReceipt withdrawal = memberTopUp();
    withdrawal.amount = Money::parse(u"-30");
    const QString text = fromGbk(ReceiptText::topUp(withdrawal));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n本次充款：人民币-30.0\r\n卡内余额：人民币70.0\r\n")));
}

TEST(TextReceipt, NoMemberLinesForCustomersWithoutCard)
{
    BillReceipt b = memberBill();
    b.memberLevel = QStringLiteral("无卡顾客");
    b.cardNumber = QStringLiteral("0");
    const QString bill = fromGbk(ReceiptText::bill(b));
    EXPECT_FALSE(bill.contains(QStringLiteral("会员：")));
    EXPECT_FALSE(bill.contains(QStringLiteral("积分：")));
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
    for (const auto &c : cases) {
        const QByteArray line = ReceiptText::centred(c.header);
        EXPECT_EQ(line, QByteArray(c.spaces, ' ') + ReceiptText::toGbk(c.header)) << c.header.toStdString();
    }
}

TEST(TextReceipt, CharacterWithoutGbkCodeBecomesQuestionMark)
{
    EXPECT_EQ(ReceiptText::toGbk(QStringLiteral("元€😀A")), QByteArray::fromHex("d4aa80") + "?A");
}

class ReceiptPort : public ::testing::Test
{
protected:
    void TearDown() override { ReceiptText::setPortPath({}); }
    QTemporaryDir dir;
    MsgRecorder messages;
};

TEST_F(ReceiptPort, WritesTheReceiptBytes)
{
    const QString port = dir.filePath(QStringLiteral("lp0"));
    ReceiptText::setPortPath(port);
    const QByteArray bytes = ReceiptText::bill(memberBill());
    ASSERT_TRUE(ReceiptText::writeToPort(nullptr, bytes));
    QFile f(port);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ReceiptPort, PortThatCannotBeOpenedOrWrittenIsAFailureShown)
{
    for (const QString &port : {dir.filePath(QStringLiteral("missing/lp0")), QStringLiteral("/dev/full")}) {
        messages.clear();
        ReceiptText::setPortPath(port);
        EXPECT_FALSE(ReceiptText::writeToPort(nullptr, ReceiptText::topUp(memberTopUp()))) << port.toStdString();
        ASSERT_EQ(messages.messages.size(), 1u) << port.toStdString();
        EXPECT_EQ(messages.messages[0].icon, Msg::Icon::Error);
    }
}

TEST_F(ReceiptPort, PrintModeChoosesTheTextReceiptOrNothing)
{
    const QString port = dir.filePath(QStringLiteral("lp0"));
    ReceiptText::setPortPath(port);
    ReceiptPrint::ShopSettings shop{QStringLiteral("并口小票"), QStringLiteral("本店"), QStringLiteral("单据脚注"),
                                    QString(), QStringLiteral("小票脚注"), QString(), QString()};
    BillReceipt bill = memberBill();
    bill.heading.clear();
    ASSERT_TRUE(ReceiptPrint::printBill(nullptr, bill, shop));
    QFile f(port);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString printed = fromGbk(f.readAll());
    f.close();
    // Heading and receipt footers come from the shop settings.
    EXPECT_TRUE(printed.startsWith(QString(14, u' ') + QStringLiteral("本店\r\n")));
    EXPECT_TRUE(printed.contains(QStringLiteral("\r\n小票脚注\r\n")));
    EXPECT_FALSE(printed.contains(QStringLiteral("单据脚注")));

    // Modes that print no text receipt leave the port alone and are no failure.
    QFile::remove(port);
    for (const QString &mode : {QStringLiteral("不打印"), QString(), QStringLiteral("并口小票 ")}) {
        shop.mode = mode;
        EXPECT_TRUE(ReceiptPrint::printBill(nullptr, bill, shop));
        EXPECT_TRUE(ReceiptPrint::printTopUp(nullptr, memberTopUp(), shop));
        EXPECT_FALSE(QFile::exists(port)) << mode.toStdString();
    }
    EXPECT_TRUE(messages.messages.empty());

    // A port failure reaches the caller.
    shop.mode = QStringLiteral("并口小票");
    ReceiptText::setPortPath(dir.filePath(QStringLiteral("missing/lp0")));
    EXPECT_FALSE(ReceiptPrint::printTopUp(nullptr, memberTopUp(), shop));
}

TEST(ReceiptPrintMode, FormModesPrintTheirFormWithTheShopTexts)
{
    QList<Rpt::Rendered> printed;
    bool printerWorks = true;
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
        double width;
    } cases[] = {{"USB口小票1", 57}, {"USB口小票2", 57}, {"普通单据", 241}};
    for (const auto &c : cases) {
        const ReceiptPrint::ShopSettings shop{c.mode, QStringLiteral("本店抬头"), QStringLiteral("单据脚注"), QString(),
                                              QStringLiteral("小票脚注"), QString(), QString()};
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
            EXPECT_TRUE(texts.contains(c.width > 100 ? QStringLiteral("单据脚注") : QStringLiteral("小票脚注")))
                << texts.toStdString();
        }
        printerWorks = false;
        EXPECT_FALSE(ReceiptPrint::printBill(nullptr, memberBill(), shop)) << c.mode.toStdString();
    }
    Rpt::Printers::setPrintHandler({});
}

TEST(ReceiptPrintMode, FormOfEachMode)
{
    EXPECT_EQ(ReceiptPrint::formOf(QStringLiteral("USB口小票1")), ReceiptForm::Narrow);
    EXPECT_EQ(ReceiptPrint::formOf(QStringLiteral("USB口小票2")), ReceiptForm::NarrowNoMargins);
    EXPECT_EQ(ReceiptPrint::formOf(QStringLiteral("普通单据")), ReceiptForm::FullSize);
    EXPECT_EQ(ReceiptPrint::formOf(QStringLiteral("并口小票")), std::nullopt);
    EXPECT_EQ(ReceiptPrint::formOf(QStringLiteral("不打印")), std::nullopt);
}

} // namespace
