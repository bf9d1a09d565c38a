// The checkout's payments: defaults, change, sign and sum checks, and what
// each confirmed case posts.
#include "tillfixture.h"

#include "widgets/moneyedit.h"

#include <QToolButton>

namespace {

// Builds a one-line bill for member 1001 in a fresh till, so each checkout case starts from a
// known due amount and balance.
class CheckoutTest : public ShopTest
{
protected:
    // A bill for member 1001 with the given balance: A001 at 85 (a sale),
    // B002 at −30 (a refund) or A001 at price 0.
    void bill(const char *balance, const char *kind)
    {
        // Sets the balance before the till opens, so the member read in the till carries it.
        exec("update kh set ye = :ye where bm = '1001'", {{":ye", m(balance)}});
        openTill();
        till->jsr->setText(QStringLiteral("张师傅"));
        member(QStringLiteral("1001"), QStringLiteral("123"));
        const QString k = QString::fromLatin1(kind);
        till->txm->setText(k == QStringLiteral("refund") ? QStringLiteral("B002") : QStringLiteral("A001"));
        till->addLine();
        // A refund or zero bill edits the line just added, so that line is put into edit mode
        // first.
        if (k != QStringLiteral("sale")) {
            ASSERT_TRUE(till->lines().edit());
        }
        if (k == QStringLiteral("refund"))
            till->lines().set(QStringLiteral("sl"), m("-1"));
        if (k == QStringLiteral("zero")) {
            // Zero price and amount make a bill whose due is 0.0.
            till->lines().set(QStringLiteral("jg"), Money());
            till->lines().set(QStringLiteral("je"), Money());
        }
        if (k != QStringLiteral("sale")) {
            if (k == QStringLiteral("refund"))
                till->lines().set(QStringLiteral("je"), m("-30"));
            // Posting the edited line and recomputing the totals makes the checkout see the edited
            // due, -30 or 0, not the line's original 85.
            ASSERT_TRUE(till->lines().post());
            till->recomputeTotals();
        }
    }
};

// One checkout case: what the dialog should show, the answer to any question, and what the
// database holds afterwards.
struct Case
{
    const char *name, *balance, *kind;
    const char *card, *cash; // nullptr: as the window fills it
    bool payRest;
    Msg::Answer answer;
    const char *due, *cardShown, *change;
    bool red;
    const char *message; // "" when none
    bool posted;
    const char *balanceAfter, *receivable; // receivable "" when none
};

TEST_F(CheckoutTest, EdgeCases)
{
    const Case cases[] = {
        {"full by card", "200", "sale", nullptr, nullptr, false, Msg::Answer::Yes, "85.0", "85.0", "0.0", false, "",
         true, "115", ""},
        {"balance short, rest owed", "50", "sale", nullptr, nullptr, false, Msg::Answer::No, "85.0", "50", "-35.0",
         true, "收款单据，顾客支付＜应收金额，是否重新支付？\r\r　　［是］：重新填写支付\r\r　　［否］：计入顾客欠款",
         true, "0", "35"},
        {"balance short, pay again", "50", "sale", nullptr, nullptr, false, Msg::Answer::Yes, "85.0", "50", "-35.0",
         true, "收款单据，顾客支付＜应收金额，是否重新支付？\r\r　　［是］：重新填写支付\r\r　　［否］：计入顾客欠款",
         false, "50", ""},
        {"cash over", "50", "sale", nullptr, "50", false, Msg::Answer::Yes, "85.0", "50", "15.0", false, "", true, "0",
         ""},
        {"付清", "50", "sale", nullptr, nullptr, true, Msg::Answer::Yes, "85.0", "50", "0", false, "", true, "0", ""},
        {"card above balance", "50", "sale", "85", nullptr, false, Msg::Answer::Yes, "85.0", "85", "0.0", false, "",
         true, "-35", ""},
        {"negative cash on a sale", "200", "sale", nullptr, "-5", false, Msg::Answer::Yes, "85.0", "85.0", "-5.0",
         true, "收款单据，顾客支付不可为负数！", false, "200", ""},
        {"amount 0", "200", "zero", nullptr, nullptr, false, Msg::Answer::Yes, "0.0", "0.0", "0.0", false, "", true,
         "200", ""},
        {"amount 0 paid", "200", "zero", nullptr, "1", false, Msg::Answer::Yes, "0.0", "0.0", "1.0", false,
         "应收金额为0，顾客无须支付！", false, "200", ""},
        {"refund to the card", "200", "refund", nullptr, nullptr, false, Msg::Answer::Yes, "-30.0", "-30.0", "0.0",
         false, "", true, "230", ""},
        {"refund with positive cash", "200", "refund", "0", "5", false, Msg::Answer::Yes, "-30.0", "0", "35.0", false,
         "退款单据，顾客支付不可为正数！", false, "200", ""},
        {"refund short in cash", "200", "refund", "0", "-20", false, Msg::Answer::No, "-30.0", "0", "10.0", false,
         "退款单据，顾客支付＞应收金额，是否重新支付？\r\r　　［是］：重新填写支付\r\r　　［否］：计入本店欠款", true,
         "200", ""},
        {"refund over by card", "200", "refund", "-40", nullptr, false, Msg::Answer::Yes, "-30.0", "-40", "-10.0",
         true, "", true, "240", "10"},
        {"card with three decimals rounds half to even", "200", "sale", "12.250", "72.8", false, Msg::Answer::Yes,
         "85.0", "12.250", "0.1", false, "", true, "187.8", ""},
    };
    // In each case the same checks run on the fresh bill built by `bill`.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bill(c.balance, c.kind);
        msgs.clear();
        msgs.answers.clear();
        // Queues only this case's answer, so a question asked in one case cannot consume another
        // case's answer.
        msgs.answers.push_back(c.answer);
        bool stayed = false;
        // For "balance short, rest owed", the card defaults to the balance 50 against a due of 85,
        // the change shows -35.0 in red, and answering No posts the bill, leaving balance 0 and
        // receivable 35.
        checkout([&](TFzhaoling1 &z) {
            EXPECT_EQ(s(z.yse->text()), c.due);
            if (c.card)
                z.zhifu->setText(QString::fromLatin1(c.card));
            if (c.cash)
                z.zhifu2->setText(QString::fromLatin1(c.cash));
            if (c.payRest)
                z.SpeedButton1->click();
            EXPECT_EQ(s(z.zhifu->text()), c.cardShown);
            EXPECT_EQ(s(z.zhaoling->text()), c.change);
            EXPECT_EQ(z.changeIsNegative(), c.red);
            z.BitBtn1->click();
            // Records whether the dialog stayed unposted after confirming; the check below
            // compares it against the case.
            stayed = !z.isPosted();
        });
        EXPECT_EQ(s(msgs.lastText()), c.message);
        EXPECT_EQ(stayed, !c.posted);
        EXPECT_EQ(rows("select count(*) from xsglz where shbj = '已审核'"), QStringList{c.posted ? "1" : "0"});
        // For "card above balance", card 85 on balance 50 leaves -35. For the three-decimal card,
        // 12.250 comes off as 12.2, so 200 - 12.2 = 187.8.
        EXPECT_EQ(rows("select ye from kh where bm = '1001'"), QStringList{c.balanceAfter});
        EXPECT_EQ(rows("select qk from ysfx"), *c.receivable ? QStringList{c.receivable} : QStringList{});
        // Each case on a fresh shop.
        till.reset();
        exec("delete from xsglz");
        exec("delete from xsglc");
        exec("delete from xsfx");
        exec("delete from ysfx");
    }
}

TEST_F(CheckoutTest, PaymentsThatAreNoNumberAreRefusedAndNothingIsSaved)
{
    bill("200", "sale");
    const QStringList before = everything();
    struct Bad
    {
        const char *field, *text, *message;
    } bad[] = {
        {"zhifu2", "-", "现金支付不是有效的数值！"},
        {"zhifu", ".", "刷卡支付不是有效的数值！"},
        {"zhifu2", ".", "现金支付不是有效的数值！"},
        {"zhifu", "99999999999999999999", "刷卡支付数值超出范围！"},
        {"zhifu2", "922337203685477", "支付金额超出范围！"},
        {"yse", "", "应收金额数值不可为空！"},
    };
    for (const Bad &b : bad) {
        msgs.clear();
        checkout([&](TFzhaoling1 &z) {
            // Fields are found by object name, so any of the three money edits can be filled from
            // the table.
            z.findChild<MoneyEdit *>(QString::fromLatin1(b.field))->setText(QString::fromLatin1(b.text));
            if (QString::fromLatin1(b.field) == QStringLiteral("zhifu2"))
                z.zhifu->setText(QStringLiteral("900000000000000"));
            z.BitBtn1->click();
            EXPECT_FALSE(z.isPosted()) << b.field << " " << b.text;
        });
        EXPECT_EQ(s(msgs.lastText()), b.message) << b.field << " " << b.text;
        // Each refusal leaves the database exactly as before checkout.
        EXPECT_EQ(everything(), before);
    }
    // A lone "-" as card payment is nothing, as the window always took it.
    checkout([](TFzhaoling1 &z) {
        z.zhifu->setText(QStringLiteral("-"));
        // The change shows "0" after the card field holds only "-".
        EXPECT_EQ(s(z.zhaoling->text()), "0");
        z.zhifu2->setText(QStringLiteral("85"));
        z.BitBtn1->click();
    });
    // The bill posts with no card payment and 85 in cash.
    EXPECT_EQ(rows("select skzf, xjzf from xsglz"), QStringList{"0|85"});
}

} // namespace
