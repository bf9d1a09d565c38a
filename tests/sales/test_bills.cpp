// Taking a checked-out bill back and deleting bills, through the rules.
#include "tillfixture.h"

#include "support/faultharness.h"

#include "members/ledger.h"
#include "sales/bills.h"
#include "sales/posting.h"

namespace {

// Bill-rule tests on dm->ADOC1. Pending lines are written straight into xsglc, posted with
// Posting, then taken back or deleted through Bills.
class BillsTest : public ShopTest
{
public:
    // Each of the three cards gets an opening ledger line, which gives Ledger::check a start from
    // which to explain the member rows.
    void SetUp() override
    {
        ShopTest::SetUp();
        for (const char *card : {"1001", "1002", "1003"})
            ASSERT_TRUE(Ledger::openingLine(dm->ADOC1, Ledger::MemberRef::card(QString::fromLatin1(card)),
                                            {MemberLedger::Opening, {}, {}})
                            .ok());
    }

    // A pending line of goods `txm` as the till writes it.
    void line(const QString &dh, const char *txm, const char *sl, const char *jg, const char *bcjf = "0")
    {
        // The goods fields come from sp by txm, so an unknown txm inserts no line. je is jg × sl
        // rounded to cents. cbjg and cbje both take kcjg.
        const Money q = m(sl), p = m(jg);
        exec("insert into xsglc (dh, bj, lb, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, bcjf, cbjg, cbje, maoli) "
             "select :dh, 'dz', lb, txm, ppgg, dw, ztbj, :sl, xj, 10000, :jg, :je, jfjs, :bcjf, kcjg, kcjg, 0 "
             "from sp where txm = :txm",
             {{":dh", dh}, {":sl", q}, {":jg", p}, {":je", (p * q).rounded2()}, {":bcjf", m(bcjf)},
              {":txm", QString::fromLatin1(txm)}});
    }

    Posting::BillHeader bill(const QString &dh, const char *card = "1001", const char *name = "王五")
    {
        Posting::BillHeader h;
        h.dh = dh;
        h.rq = h.kdrq = QStringLiteral("2024-03-08");
        h.zhidan = QStringLiteral("收银员甲");
        h.jsr = QStringLiteral("张师傅");
        h.hybm = QString::fromUtf8(card);
        h.hymc = QString::fromUtf8(name);
        return h;
    }

    // ASSERT_TRUE returns only from this helper, so a failed checkout does not stop the calling
    // loop.
    void checkOut(const QString &dh, const Posting::Payment &pay)
    {
        const auto r = Posting::checkout(dm->ADOC1, bill(dh), Posting::Mode::New, pay);
        ASSERT_TRUE(r.ok()) << s(r.error);
    }

    QStringList member(const char *card = "1001")
    {
        return rows(QStringLiteral("select ye, zxf, zjf from kh where bm = :bm"), {{":bm", QString::fromLatin1(card)}});
    }

    // Every balance, consumption and point total must be explained by the member's ledger lines.
    void expectLedgerExplainsMembers()
    {
        const Ledger::CheckResult check = Ledger::check(dm->ADOC1);
        ASSERT_TRUE(check.ok) << s(check.error);
        EXPECT_TRUE(check.mismatches.empty());
    }

    const QString dh1 = QStringLiteral("XS202403080001");
    const QString dh2 = QStringLiteral("XS202403080002");
};

// What un-audit gives back, for bills as the checkout posted them. The
// member 1001 starts with balance 200, total consumption 0 and 10 points;
// A001 has 10 in stock at cost 40, the service item S003 none.
TEST_F(BillsTest, UnauditTakesBackExactlyWhatTheCheckoutPosted)
{
    struct Case
    {
        const char *name;
        std::function<void(BillsTest &)> lines;
        Posting::Payment pay;
        QStringList memberAfterCheckout; // ye|zxf|zjf
        QStringList stockAfterUnaudit;   // txm|kcsl|kcje of every goods row
    } cases[] = {
        {"85.0 paid 50 by card and 35 in cash gives back the 50 on the card",
         [](BillsTest &t) { t.line(t.dh1, "A001", "1", "85", "8.5"); }, {m("85"), m("50"), m("35")},
         {"150|85|18.5"}, {"A001|10|400", "B002|5|60", "S003|0|0"}},
        {"12.35 settled as 12.4 takes 12.4 off the total consumption",
         [](BillsTest &t) { t.line(t.dh1, "A001", "1", "12.35", "1.23"); }, {m("12.4"), m("12.4"), m("0")},
         {"187.6|12.4|11.23"}, {"A001|10|400", "B002|5|60", "S003|0|0"}},
        {"a service line's stock is left alone, a goods line's comes back",
         [](BillsTest &t) {
             // 3 × 85 + 2 × 50 = 355: 200 by card, 100 in cash, 55 owed.
             t.line(t.dh1, "A001", "3", "85", "25.5");
             t.line(t.dh1, "S003", "2", "50", "100");
         },
         {m("355"), m("200"), m("100")}, {"0|355|135.5"}, {"A001|10|400", "B002|5|60", "S003|0|0"}},
        {"a returned line takes its goods out of stock again",
         [](BillsTest &t) {
             // 2 × 85 − 30 = 140; the returned B002 went back into stock at checkout and leaves it
             // again on unaudit.
             t.line(t.dh1, "A001", "2", "85", "17");
             t.line(t.dh1, "B002", "-1", "30", "-3");
         },
         {m("140"), m("100"), m("40")}, {"100|140|24"}, {"A001|10|400", "B002|5|60", "S003|0|0"}},
        {"a bill with nothing due gives back its points and stock only",
         [](BillsTest &t) {
             // 30 − 30 = 0: nothing is due, yet points and stock still move.
             t.line(t.dh1, "A001", "1", "30", "3");
             t.line(t.dh1, "B002", "-1", "30", "-3");
         },
         {m("0"), m("0"), m("0")}, {"200|0|10"}, {"A001|10|400", "B002|5|60", "S003|0|0"}},
        {"an unpaid rest: the receivable goes, the card payment alone comes back",
         [](BillsTest &t) { t.line(t.dh1, "A001", "2", "85", "17"); }, {m("170"), m("100"), m("20")},
         {"100|170|27"}, {"A001|10|400", "B002|5|60", "S003|0|0"}},
    };
    // Snapshot of the whole shop and the ledger. Each case must return to it after its cleanup, so
    // cases cannot leak into one another.
    const QStringList start = everything() + rows("select * from khls order by id");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.lines(*this);
        checkOut(dh1, c.pay);
        EXPECT_EQ(member(), c.memberAfterCheckout);
        // Lines and totals are captured after checkout to show that unaudit leaves them as saved.
        const QStringList xsglc = rows("select * from xsglc order by id");
        const QStringList totals = rows("select dh, hjsl, hjje, bcjf from xsglz");

        const auto r = Bills::unaudit(dm->ADOC1, dh1, QStringLiteral("店长"));
        ASSERT_TRUE(r.ok()) << s(r.error);
        // Every case, whatever its payment split, returns the member to the opening 200|0|10.
        EXPECT_EQ(member(), QStringList{"200|0|10"});
        EXPECT_EQ(rows("select txm, kcsl, kcje from sp order by id"), c.stockAfterUnaudit);
        // The payment columns are cleared and shbj is set back to 未审核, while the totals below
        // stay.
        EXPECT_EQ(rows("select shbj, ysje, skzf, xjzf from xsglz"), QStringList{"未审核|0|0|0"});
        EXPECT_EQ(rows("select dh, hjsl, hjje, bcjf from xsglz"), totals);
        EXPECT_EQ(rows("select count(*) from xsfx"), QStringList{"0"});
        EXPECT_EQ(rows("select count(*) from ysfx"), QStringList{"0"});
        EXPECT_EQ(rows("select * from xsglc order by id"), xsglc); // the lines stay, saved
        // The member's last ledger line is the reversal, by the operator.
        const Money skzf = c.pay.zhifu;
        // The reversal's balance change is the card part of the payment (zhifu), e.g. 50 in the
        // first case.
        EXPECT_EQ(rows("select lx, czy, dh, bdye, ye, zxf, zjf from khls order by id desc limit 1"),
                  QStringList{QStringLiteral("反审|店长|%1|%2|200|0|10").arg(dh1, skzf.toShort())});
        expectLedgerExplainsMembers();

        // The cleanup removes the bill and all non-opening ledger lines. The comparison with start
        // then proves that nothing else moved.
        exec("delete from xsglc");
        exec("delete from xsglz");
        exec("delete from khls where lx <> '期初'");
        EXPECT_EQ(everything() + rows("select * from khls order by id"), start);
    }
}

TEST_F(BillsTest, AGoodsRowThatIsGoneIsMadeAgainWithItsQuantity)
{
    line(dh1, "A001", "3", "85");
    checkOut(dh1, {m("255"), m("200"), m("55")});
    // With the goods row gone, unaudit has to insert a new sp row rather than update one.
    exec("delete from sp where txm = 'A001'");
    ASSERT_TRUE(Bills::unaudit(dm->ADOC1, dh1, QString()).ok());
    // The cost of the line (40) as its price; 3 × 40.
    EXPECT_EQ(rows("select ztbj, lb, txm, ppgg, dw, kcjg, kcsl, kcje from sp where txm = 'A001'"),
              QStringList{"未知|未知|A001|洗发水|瓶|40|3|120"});
}

// Refusals change nothing and say why.
TEST_F(BillsTest, UnauditRefusals)
{
    line(dh1, "A001", "1", "85");
    checkOut(dh1, {m("85"), m("85"), m("0")});
    line(dh2, "B002", "1", "30");
    checkOut(dh2, {m("30"), m("0"), m("10")});
    // An audited receipt names bill 2's number. Its 150000 stored is shown as 15.00 in the
    // refusal.
    exec("insert into skfx (rq, dh, hybm, hymc, je, jsr, shbj) values "
         "('2024-03-09', 'XS202403080002', '1001', '王五', 150000, '张师傅', '已审核')");

    struct Case
    {
        const char *name;
        const char *setup;
        QString dh;
        Bills::Status status;
        QString text;
    } cases[] = {
        {"the member's name was changed", "update kh set mc = '王五五' where bm = '1001'", dh1,
         Bills::Status::NoMember, "会员资料不存在，不可反审！"},
        {"the card number was changed", "update kh set bm = '2001' where bm = '1001'", dh1, Bills::Status::NoMember,
         "会员资料不存在，不可反审！"},
        {"the receivable has an audited receipt", "", dh2, Bills::Status::HasReceipt,
         "本单据的欠款已有审核的收款（日期2024-03-09，金额15.00，经办人张师傅），请先反审该收款！"},
        {"no such bill", "", QStringLiteral("XS202403089999"), Bills::Status::NotFound,
         "找不到单据XS202403089999！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rolled back after each case, so one case's setup edit never reaches the next.
        Transaction undo(dm->ADOC1);
        if (*c.setup)
            exec(c.setup);
        const QStringList before = everything() + rows("select * from khls");
        const auto r = Bills::unaudit(dm->ADOC1, c.dh, QString());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(s(r.error), s(c.text));
        // A refusal writes nothing: the shop and the ledger match the snapshot taken just before.
        EXPECT_EQ(everything() + rows("select * from khls"), before);
        undo.rollback();
    }

    // Twice: the second time it is held already.
    ASSERT_TRUE(Bills::unaudit(dm->ADOC1, dh1, QString()).ok());
    const QStringList before = everything();
    const auto again = Bills::unaudit(dm->ADOC1, dh1, QString());
    // The first unaudit turned the bill into a held bill, so a second is refused and writes
    // nothing.
    EXPECT_EQ(again.status, Bills::Status::AlreadyHeld);
    EXPECT_EQ(s(again.error), "本单据已经反审！");
    EXPECT_EQ(everything(), before);

    // A receipt taken back no longer stands in the way.
    exec("update skfx set shbj = '未审核'");
    // With the receipt set to 未审核, it no longer blocks the un-audit of bill 2.
    EXPECT_TRUE(Bills::unaudit(dm->ADOC1, dh2, QString()).ok());
}

TEST_F(BillsTest, DeleteRemovesOnlyTheBillsOwnRows)
{
    line(dh1, "A001", "2", "85", "17");
    checkOut(dh1, {m("170"), m("100"), m("20")}); // 50 owed
    line(dh2, "B002", "1", "30");
    // Bill 2 is only held, never audited, so it can be deleted without an unaudit.
    ASSERT_TRUE(Posting::hold(dm->ADOC1, bill(dh2), Posting::Mode::New).ok());

    // Checked out, the bill stays until it is taken back.
    const QStringList before = everything();
    // The checked-out bill is refused, and the refusal leaves every row as it was.
    const auto refused = Bills::remove(dm->ADOC1, dh1);
    EXPECT_EQ(refused.status, Bills::Status::IsAudited);
    EXPECT_EQ(s(refused.error), "已审核的单据不可删除，请先反审！");
    EXPECT_EQ(everything(), before);

    ASSERT_TRUE(Bills::unaudit(dm->ADOC1, dh1, QStringLiteral("店长")).ok());
    // After the unaudit, the delete also takes the bill's saved lines and its receivable.
    ASSERT_TRUE(Bills::remove(dm->ADOC1, dh1).ok());
    // The other bill stays whole.
    EXPECT_EQ(rows("select dh, shbj from xsglz"), QStringList{"XS202403080002|未审核"});
    EXPECT_EQ(rows("select distinct dh from xsglc"), QStringList{"XS202403080002"});
    EXPECT_EQ(rows("select count(*) from xsfx"), QStringList{"0"});
    EXPECT_EQ(rows("select count(*) from ysfx"), QStringList{"0"});

    ASSERT_TRUE(Bills::remove(dm->ADOC1, dh2).ok());
    EXPECT_EQ(rows("select count(*) from xsglz"), QStringList{"0"});
    EXPECT_EQ(rows("select count(*) from xsglc"), QStringList{"0"});
    // A third delete finds no header and reports NotFound.
    EXPECT_EQ(Bills::remove(dm->ADOC1, dh2).status, Bills::Status::NotFound);
}

TEST_F(BillsTest, DeleteIsRefusedWhileTheReceivableHasAnAuditedReceipt)
{
    // A held bill whose number an audited receipt names (entered by hand).
    line(dh1, "A001", "1", "85");
    ASSERT_TRUE(Posting::hold(dm->ADOC1, bill(dh1), Posting::Mode::New).ok());
    // The receipt names the held bill's number by hand. remove still finds it through skfx and
    // refuses.
    exec("insert into skfx (rq, dh, je, jsr, shbj) values ('2024-03-10', 'XS202403080001', 300000, '李', '已审核')");
    const QStringList before = everything();
    const auto r = Bills::remove(dm->ADOC1, dh1);
    EXPECT_EQ(r.status, Bills::Status::HasReceipt);
    EXPECT_EQ(s(r.error), "本单据的欠款已有审核的收款（日期2024-03-10，金额30.00，经办人李），请先反审该收款！");
    EXPECT_EQ(everything(), before);
}

// Every write of un-audit and delete fails in turn: each time the database
// is as before.
TEST_F(BillsTest, EachFailingWriteLeavesTheWholeDatabaseAsBefore)
{
    line(dh1, "A001", "2", "85", "17");
    line(dh1, "S003", "1", "50", "50");
    line(dh1, "B002", "1", "30", "3");
    checkOut(dh1, {m("250"), m("100"), m("50")});
    // With B002's goods row gone, the unaudit path that inserts into sp is exercised as well.
    exec("delete from sp where txm = 'B002'");
    line(dh2, "A001", "1", "85");
    ASSERT_TRUE(Posting::hold(dm->ADOC1, bill(dh2), Posting::Mode::New).ok());

    // The harness makes the writes fail in turn and returns their names. Each expected write must
    // be among them, so every path is covered.
    const QStringList unaudit = FaultHarness::check(dm->ADOC1, [&] {
        return Bills::unaudit(dm->ADOC1, dh1, QStringLiteral("店长")).ok();
    });
    for (const char *w : {"update kh", "insert khls", "update sp", "insert sp", "delete xsfx", "delete ysfx",
                          "update xsglz"})
        EXPECT_TRUE(unaudit.contains(QString::fromLatin1(w))) << w << " in " << s(unaudit.join(", "));
    // The unaudit is done for real here, so that bill 1 can then be deleted.
    ASSERT_TRUE(Bills::unaudit(dm->ADOC1, dh1, QStringLiteral("店长")).ok());
    // Both an un-audited bill and a held bill go through the failing-write check for their
    // removal.
    for (const QString &dh : {dh1, dh2}) {
        const QStringList removal =
            FaultHarness::check(dm->ADOC1, [&] { return Bills::remove(dm->ADOC1, dh).ok(); });
        EXPECT_TRUE(removal.contains(QStringLiteral("delete xsglz"))) << s(removal.join(", "));
        EXPECT_TRUE(removal.contains(QStringLiteral("delete xsglc"))) << s(removal.join(", "));
    }
}

} // namespace
