/*
 * Checks how ReceiptForms lays out bills and top-up slips as Rpt::Rendered pages in two roll forms
 * and one full-size form, and how printBillForm, printTopUpForm and previewBillForm hand those
 * pages on. Layout tests read each field back by command name through textOf and compare text,
 * position and paper size. The printing tests swap the Rpt::Printers print handler and the Modal
 * handler for lambdas, so no printer or dialog is ever reached. The Printing fixture restores all
 * three handlers when each test ends.
 */
#include "reports/receiptforms.h"

#include "reports/Udypreview1.h"
#include "support/msgrecorder.h"
#include "widgets/modal.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {

// Comparing as std::string makes a failing EXPECT_EQ print the text itself rather than a QString
// object.
std::string s(const QString &q) { return q.toStdString(); }

Money m(const char *text) { return Money::parse(QString::fromLatin1(text)); }

// The figures fit together: the two lines give 30 + 25 = 55 and a quantity of 1 + 2 = 3. Paying
// 12.35 with 20 in cash leaves 7.65 in change, and both end in 5, so the one-decimal forms must
// round them.
BillReceipt sampleBill()
{
    BillReceipt b;
    b.heading = QStringLiteral("丽人坊美容美发");
    b.billNumber = QStringLiteral("XS202612120001");
    b.billDate = QStringLiteral("2026-12-12");
    b.printedAt = QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7));
    b.cardNumber = QStringLiteral("8001");
    b.memberName = QStringLiteral("张三");
    b.memberLevel = QStringLiteral("金卡");
    b.remark = QStringLiteral("老顾客");
    b.salesperson = QStringLiteral("小李");
    b.operatorName = QStringLiteral("系统管理员");
    b.lines = {{QStringLiteral("洗剪吹"), QStringLiteral("次"), m("1"), m("30"), m("30")},
               {QStringLiteral("护发素"), QStringLiteral("瓶"), m("2"), m("12.5"), m("25")}};
    b.totalQty = m("3");
    b.total = m("55");
    b.amountDue = m("12.35");
    b.cardPayment = m("0");
    b.cashPayment = m("20");
    b.change = m("7.65");
    b.points = m("55");
    b.pointsAfter = m("1055");
    b.billFooter1 = QStringLiteral("谢谢惠顾");
    b.billFooter2 = QStringLiteral("地址：长安街1号");
    b.receiptFooter1 = QStringLiteral("欢迎再次光临");
    b.receiptFooter2 = QStringLiteral("电话：12345678");
    return b;
}

// Adding 50.25 to the 100 balance gives 150.25, which the one-decimal narrow form shows as 150.3.
// Only the first receipt footer is set.
TopUpReceipt sampleTopUp()
{
    TopUpReceipt t;
    t.heading = QStringLiteral("丽人坊美容美发");
    t.date = QStringLiteral("2026-12-12");
    t.printedAt = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0));
    t.cardNumber = QStringLiteral("8001");
    t.memberName = QStringLiteral("张三");
    t.amount = m("50.25");
    t.balanceBefore = m("100");
    t.handler = QStringLiteral("小李");
    t.remark = QStringLiteral("活动充值");
    t.receiptFooter1 = QStringLiteral("欢迎再次光临");
    return t;
}

// Pages are searched in order and the first command with that name wins. When no page has one, an
// empty QString comes back, so a missing field fails as a text mismatch rather than as an index
// error.
QString textOf(const Rpt::Rendered &r, const QString &name)
{
    for (const Rpt::Page &p : r.pages)
        for (const Rpt::Command &c : p.find(name))
            return c.text;
    return {};
}

TEST(ReceiptForms, NarrowBillShowsAmountsWithOneDecimalAndTheMember)
{
    // Both roll forms must carry the same texts; only the left offset and the heading band width
    // differ, checked below.
    for (ReceiptForm form : {ReceiptForm::Narrow, ReceiptForm::NarrowNoMargins}) {
        const Rpt::Rendered r = ReceiptForms::layOutBill(sampleBill(), form);
        ASSERT_EQ(r.pageCount(), 1);
        const QStringList texts = r.pages[0].texts();
        EXPECT_EQ(s(textOf(r, "QRLdw")), "丽人坊美容美发");
        EXPECT_EQ(s(textOf(r, "QRLdh2")), "XS202612120001");
        EXPECT_EQ(s(textOf(r, "QRLrq2")), "2026-12-12  09:05:07");
        // These fixed labels and item names are checked only for being present on the page, not
        // for where they stand.
        for (const char *t : {"单号：", "日期：", "消费项目", "数量", "金额", "应付：人民币", "付款：人民币", "现金：人民币", "找零：人民币",
                              "洗剪吹", "护发素", "欢迎再次光临", "电话：12345678"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
        // 12.35 rounds half away from zero.
        EXPECT_EQ(s(textOf(r, "QRLyf2")), "12.4");
        // A zero card payment still gets its one decimal.
        EXPECT_EQ(s(textOf(r, "QRLsf2")), "0.0");
        EXPECT_EQ(s(textOf(r, "QRLxj2")), "20.0");
        EXPECT_EQ(s(textOf(r, "QRLzl2")), "7.7");
        EXPECT_EQ(s(textOf(r, "QRLkh2")), "8001 张三");
        // The points and the points total share one text, just as card number and member name do
        // in the line above.
        EXPECT_EQ(s(textOf(r, "QRLjf2")), "55 总分：1055");
        // The second row of each line: quantity ending near 26.7 mm, amount near 47.6 mm.
        const QList<Rpt::Command> amounts = r.pages[0].find("je");
        ASSERT_EQ(amounts.size(), 2);
        EXPECT_EQ(s(amounts[1].text), "25");
        // The same right edges sit 5 mm further right on the form with margins: 52.6 against 47.6
        // for the amount.
        const double left = form == ReceiptForm::Narrow ? 5 : 0;
        EXPECT_DOUBLE_EQ(amounts[1].rect.right(), left + 47.6);
        EXPECT_DOUBLE_EQ(r.pages[0].find("sl")[1].rect.right(), left + 26.7);
        // The heading is centred over the band: 48 mm with margins, 57 mm without.
        const Rpt::Command heading = r.pages[0].find("QRLdw")[0];
        EXPECT_DOUBLE_EQ(heading.rect.width(), form == ReceiptForm::Narrow ? 48 : 57);
        EXPECT_TRUE(heading.align & Qt::AlignHCenter);
        EXPECT_EQ(r.paper, Rpt::Paper::Roll);
    }
}

TEST(ReceiptForms, CustomersWithoutACardGetNoMemberOrPoints)
{
    BillReceipt b = sampleBill();
    // Card number "0" marks a customer without a card. The customer field then shows the level
    // text, and the points field shows a fixed text instead of 55.
    b.memberLevel = QStringLiteral("无卡顾客");
    b.cardNumber = QStringLiteral("0");
    const Rpt::Rendered r = ReceiptForms::layOutBill(b, ReceiptForm::Narrow);
    EXPECT_EQ(s(textOf(r, "QRLkh2")), "无卡顾客");
    EXPECT_EQ(s(textOf(r, "QRLjf2")), "无积分");

    TopUpReceipt t = sampleTopUp();
    t.cardNumber = QStringLiteral("0");
    // Top-up slips follow the same rule on both the narrow and the full-size form.
    EXPECT_EQ(s(textOf(ReceiptForms::layOutTopUp(t, ReceiptForm::Narrow), "QRLkh2")), "无卡顾客");
    EXPECT_EQ(s(textOf(ReceiptForms::layOutTopUp(t, ReceiptForm::FullSize), "QRLkh2")), "无卡顾客");
}

TEST(ReceiptForms, FullSizeBillBoxesTheLinesAndWritesTheTotalInCapitals)
{
    // One whole amount, one negative amount, which is spelled out as its magnitude with a marker
    // after it while the currency text keeps the minus sign, and one amount of cents only, which
    // has no whole part.
    struct Case { const char *total; const char *words; const char *e2; };
    const Case cases[] = {
        {"55", "(大写)伍拾伍圆整", "￥55"},
        {"-30", "(大写)叁拾圆整(退)", "￥-30"},
        {"0.05", "(大写)伍分", "￥0.05"},
    };
    for (const Case &c : cases) {
        BillReceipt b = sampleBill();
        b.total = m(c.total);
        const Rpt::Rendered r = ReceiptForms::layOutBill(b, ReceiptForm::FullSize);
        ASSERT_EQ(r.pageCount(), 1) << c.total;
        EXPECT_EQ(s(textOf(r, "QRLdw")), "丽人坊美容美发消费单");
        EXPECT_EQ(s(textOf(r, "QRLdx")), c.words);
        EXPECT_EQ(s(textOf(r, "e2")), c.e2);
        // Only the total changes between cases, so this text stays 3, the bill's totalQty.
        EXPECT_EQ(s(textOf(r, "e1")), "3");
        EXPECT_EQ(s(textOf(r, "QRLkh2")), "张三");
        EXPECT_EQ(s(textOf(r, "QRLbz2")), "老顾客");
        EXPECT_EQ(s(textOf(r, "QRLrq2")), "2026-12-12");
        EXPECT_EQ(s(textOf(r, "QRLjsr2")), "小李");
        EXPECT_EQ(s(textOf(r, "QRLyhm2")), "系统管理员");
        // What the customer paid adds up: card, cash and change.
        EXPECT_EQ(s(textOf(r, "QRLsf2")), "￥0.0");
        EXPECT_EQ(s(textOf(r, "QRLxj2")), "￥20.0");
        EXPECT_EQ(s(textOf(r, "QRLzl2")), "￥7.7");
        EXPECT_EQ(s(textOf(r, "dybz1")), "谢谢惠顾");
        EXPECT_EQ(s(textOf(r, "jg")), "30");
        // A 241 mm wide form with a 40 mm left margin and 10 mm at top and bottom.
        EXPECT_EQ(r.paperMm, QSizeF(241, 93));
        EXPECT_DOUBLE_EQ(r.pages[0].find("QRLdw")[0].rect.left(), 40);
        EXPECT_DOUBLE_EQ(r.pages[0].find("QRLdw")[0].rect.top(), 10);
    }
}

TEST(ReceiptForms, LongFullSizeBillsContinueOnMorePagesWithTheTitleOnlyFirst)
{
    for (ReceiptForm form : {ReceiptForm::FullSize}) {
        BillReceipt b = sampleBill();
        b.lines.clear();
        // Twenty-five lines are more than one full-size page holds, so the layout has to continue
        // on further pages.
        for (int i = 0; i < 25; ++i)
            b.lines.append({QStringLiteral("项目%1").arg(i + 1), "次", m("1"), m("2"), m("2")});
        const Rpt::Rendered r = ReceiptForms::layOutBill(b, form);
        ASSERT_GT(r.pageCount(), 1);
        int lines = 0;
        QString last;
        for (int p = 0; p < r.pageCount(); ++p) {
            const QList<Rpt::Command> names = r.pages[p].find("ppgg");
            lines += int(names.size());
            if (!names.isEmpty())
                last = names.last().text;
            // The title command appears on page 0 and on no later page.
            EXPECT_EQ(r.pages[p].find("QRLdw").size(), p == 0 ? 1 : 0);
            for (const Rpt::Command &c : r.pages[p].commands)
                if (c.kind == Rpt::Command::Kind::Text) {
                    // The 1e-9 allowance absorbs floating-point error from adding band heights up
                    // to the paper edge.
                    EXPECT_LE(c.rect.bottom(), r.paperMm.height() + 1e-9) << s(c.text);
                }
        }
        EXPECT_EQ(lines, 25);
        EXPECT_EQ(s(last), "项目25");
        // The total in capitals is placed once, on the last page, after every line.
        EXPECT_EQ(r.pages.last().find(form == ReceiptForm::FullSize ? "QRLdx" : "QRLyf2").size(), 1);
    }
}

TEST(ReceiptForms, TopUpFormsShowTheNewBalance)
{
    struct Case { const char *amount; const char *before; const char *cz; const char *ye; const char *words; };
    // Narrow amounts round to one decimal: 50.25 becomes 50.3 and the new balance 150.25 becomes
    // 150.3. A top-up of -20 on 35.5 leaves 15.5 and shows as -20.0.
    const Case cases[] = {
        {"50.25", "100", "50.3", "150.3", "(大写)伍拾圆贰角伍分"},
        {"-20", "35.5", "-20.0", "15.5", "(大写)贰拾圆整(退)"},
    };
    for (const Case &c : cases) {
        TopUpReceipt t = sampleTopUp();
        t.amount = m(c.amount);
        t.balanceBefore = m(c.before);
        const Rpt::Rendered narrow = ReceiptForms::layOutTopUp(t, ReceiptForm::NarrowNoMargins);
        ASSERT_EQ(narrow.pageCount(), 1);
        EXPECT_EQ(s(textOf(narrow, "QRLdw")), "丽人坊美容美发");
        EXPECT_EQ(s(textOf(narrow, "QRLrq2")), "2026-12-12  10:00:00");
        EXPECT_EQ(s(textOf(narrow, "QRLkh2")), "8001 张三");
        EXPECT_EQ(s(textOf(narrow, "QRLcz2")), c.cz);
        EXPECT_EQ(s(textOf(narrow, "QRLye2")), c.ye);
        EXPECT_EQ(s(textOf(narrow, "QRLjsr2")), "小李");
        EXPECT_EQ(s(textOf(narrow, "dybz3")), "欢迎再次光临");

        const Rpt::Rendered full = ReceiptForms::layOutTopUp(t, ReceiptForm::FullSize);
        ASSERT_EQ(full.pageCount(), 1);
        EXPECT_EQ(s(textOf(full, "QRLdw")), "丽人坊美容美发充款单");
        EXPECT_EQ(s(textOf(full, "QRLcz2")), c.words);
        // On the full-size form only the top-up amount is written in capitals; the new balance
        // stays in figures with one decimal.
        EXPECT_EQ(s(textOf(full, "QRLye2")), c.ye);
        EXPECT_EQ(s(textOf(full, "QRLrq2")), "2026-12-12");
        EXPECT_EQ(s(textOf(full, "QRLbz2")), "活动充值");
    }
}

TEST(ReceiptForms, ATopUpBonusHasALineOfItsOwnAndCountsInTheBalance)
{
    TopUpReceipt t = sampleTopUp();
    // 100 before, plus 500 paid, plus the 50 bonus, gives the 650 balance checked below.
    t.amount = m("500");
    t.bonus = m("50");
    const Rpt::Rendered narrow = ReceiptForms::layOutTopUp(t, ReceiptForm::Narrow);
    EXPECT_EQ(s(textOf(narrow, "QRLcz2")), "500.0");
    EXPECT_EQ(s(textOf(narrow, "QRLzs2")), "50.0");
    EXPECT_EQ(s(textOf(narrow, "QRLye2")), "650.0");
    const Rpt::Rendered full = ReceiptForms::layOutTopUp(t, ReceiptForm::FullSize);
    EXPECT_EQ(s(textOf(full, "QRLcz2")), "(大写)伍佰圆整");
    EXPECT_EQ(s(textOf(full, "QRLzs2")), "(大写)伍拾圆整");
    EXPECT_EQ(s(textOf(full, "QRLye2")), "650.0");
    // Without a bonus there is no such line.
    t.bonus = Money();
    EXPECT_TRUE(ReceiptForms::layOutTopUp(t, ReceiptForm::Narrow).pages.first().find("QRLzs2").isEmpty());
    EXPECT_TRUE(ReceiptForms::layOutTopUp(t, ReceiptForm::FullSize).pages.first().find("QRLzs2").isEmpty());
}

// The destructor clears all three handlers, so lambdas that capture a test's locals are not called
// after that test has ended.
struct Printing : ::testing::Test
{
    MsgRecorder messages;
    ~Printing() override
    {
        Rpt::Printers::setPrintHandler({});
        Rpt::Printers::setAvailableHandler({});
        Modal::setHandler({});
    }
};

TEST_F(Printing, FormsGoToThePrinterOnTheirOwnPaperAndFailuresAreTold)
{
    QList<Rpt::Rendered> sent;
    bool works = true;
    // This stands in for the printer. It keeps every form it is given and succeeds or fails
    // according to works, filling the error text on failure.
    Rpt::Printers::setPrintHandler([&](const Rpt::Rendered &r, QString *error) {
        sent << r;
        if (!works)
            *error = QStringLiteral("打印机缺纸");
        return works;
    });
    EXPECT_TRUE(printBillForm(sampleBill(), ReceiptForm::Narrow));
    EXPECT_TRUE(printTopUpForm(sampleTopUp(), ReceiptForm::FullSize));
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].paper, Rpt::Paper::Roll);
    // Narrow forms go out on roll paper 57 mm wide; the full-size form goes out on continuous-form
    // paper of 241 × 93 mm.
    EXPECT_EQ(sent[0].paperMm.width(), 57);
    EXPECT_EQ(s(sent[0].title), "消费单 XS202612120001");
    EXPECT_EQ(sent[1].paper, Rpt::Paper::ContinuousForm);
    EXPECT_EQ(sent[1].paperMm, QSizeF(241, 93));
    EXPECT_EQ(s(sent[1].title), "充值单 8001 张三");

    works = false;
    // The Outcome carries the handler's error text back unchanged, and the form itself shows no
    // message.
    const Rpt::Printers::Outcome o = printBillForm(sampleBill(), ReceiptForm::FullSize);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(s(o.error), "打印机缺纸");
    EXPECT_TRUE(messages.messages.empty()) << "the caller says it, once the bill is saved";
}

// A receipt is one page of the roll as long as its content, whatever the
// number of lines: nothing moves to a second page.
TEST(RollReceipt, IsOnePageAsLongAsItsLines)
{
    // Each bill length must be greater than the one before, so forty lines must make a longer
    // receipt than two.
    double previous = 0;
    for (const int lines : {2, 40}) {
        BillReceipt b = sampleBill();
        b.lines.clear();
        for (int i = 0; i < lines; ++i)
            b.lines.append({QStringLiteral("项目%1").arg(i + 1), QStringLiteral("次"), m("1"), m("10"), m("10")});
        for (const ReceiptForm form : {ReceiptForm::Narrow, ReceiptForm::NarrowNoMargins}) {
            const Rpt::Rendered r = ReceiptForms::layOutBill(b, form);
            ASSERT_EQ(r.pageCount(), 1) << lines;
            EXPECT_EQ(r.paperMm.width(), 57);
            const Rpt::Page page = r.pages.first();
            // Everything from the heading to the last footer, and no room to spare.
            EXPECT_FALSE(page.find("dybz4").isEmpty()) << lines;
            EXPECT_EQ(page.find("ppgg").size(), lines);
            // The lowest point on the page is taken from text rectangles and line ends alike.
            double bottom = 0;
            for (const Rpt::Command &c : page.commands)
                bottom = std::max(bottom, c.kind == Rpt::Command::Kind::Text ? c.rect.bottom() : c.line.y2());
            // The paper length equals the lowest content within 0.01 mm, so the roll is cut with
            // no blank tail.
            EXPECT_NEAR(bottom, r.paperMm.height(), 0.01) << lines;
        }
        const double length = ReceiptForms::layOutBill(b, ReceiptForm::Narrow).paperMm.height();
        EXPECT_GT(length, previous);
        previous = length;
    }
    const Rpt::Rendered topUp = ReceiptForms::layOutTopUp(sampleTopUp(), ReceiptForm::Narrow);
    EXPECT_EQ(topUp.pageCount(), 1);
    // A top-up slip has few lines and must stay shorter than 70 mm.
    EXPECT_LT(topUp.paperMm.height(), 70);
}

TEST_F(Printing, FullSizeBillPreviews)
{
    QString window, panelText;
    // The handler takes the place of showing the dialog. It records the name and title and returns
    // Rejected, as if the user had closed the preview.
    Modal::setHandler([&](QDialog &d) {
        window = d.objectName() + " " + d.windowTitle();
        if (auto *p = qobject_cast<TFdyPreview1 *>(&d))
            panelText = p->panelText();
        return int(QDialog::Rejected);
    });
    previewBillForm(sampleBill(), nullptr);
    EXPECT_EQ(s(window), "TFdyPreview1 打印预览");
    // The preview panel counts pages for a two-line full-size bill: page 1 of 1.
    EXPECT_EQ(s(panelText), " 第 1 页 共 1 页");
}

} // namespace
