// Saving and posting a bill through the rules, without windows.
#include "tillfixture.h"

#include "support/faultharness.h"

#include "sales/posting.h"

#include <limits>

namespace {

class PostingTest : public ShopTest
{
protected:
    // Pending lines of a bill as the till writes them.
    void line(const char *dh, const char *txm, const char *lb, const char *sl, const char *jg, const char *bj = "dz")
    {
        // The line copies the goods fields from sp and sets zk to 10000 raw (1) and points to 0.
        // Its cost amount is the unit cost kcjg and its margin is 0 whatever the quantity. The
        // amount is price × quantity rounded to two decimals. A code missing from sp inserts no
        // row.
        const Money q = m(sl), p = m(jg);
        exec("insert into xsglc (dh, bj, lb, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, bcjf, cbjg, cbje, maoli) "
             "select :dh, :bj, :lb, txm, ppgg, dw, ztbj, :sl, xj, 10000, :jg, :je, jfjs, 0, kcjg, kcjg, 0 "
             "from sp where txm = :txm",
             {{":dh", QString::fromLatin1(dh)}, {":bj", QString::fromLatin1(bj)}, {":lb", QString::fromUtf8(lb)},
              {":sl", q}, {":jg", p}, {":je", (p * q).rounded2()}, {":txm", QString::fromLatin1(txm)}});
    }

    // rq and kdrq differ so each table's date column can be checked. bz holds a quote and a
    // percent, and the header must store it as written.
    Posting::BillHeader bill(const char *dh)
    {
        Posting::BillHeader h;
        h.dh = QString::fromLatin1(dh);
        h.rq = QStringLiteral("2024-03-07");
        h.kdrq = QStringLiteral("2024-03-08");
        h.zhidan = QStringLiteral("系统管理员");
        h.jsr = QStringLiteral("张师傅");
        h.hybm = QStringLiteral("1001");
        h.hymc = QStringLiteral("王五");
        h.bz = QStringLiteral("it's 100%");
        return h;
    }
};

TEST_F(PostingTest, CheckoutPostsEveryTableAndRecordsWhatItSettled)
{
    line("XS202403080001", "A001", "洗护类", "2", "85");
    line("XS202403080001", "S003", "服务类", "1", "50");
    exec("update xsglc set bcjf = 50000 where txm = 'A001'");
    // A goods line whose triple is gone makes a goods row with negative stock.
    exec("insert into xsglc (dh, bj, lb, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli) values "
         "('XS202403080001', 'dz', '洗护类', 'GONE', '旧货', '个', 30000, 100000, 300000, 41235, 123705, 176295)");
    // Due 250, card 150, cash 60. The shortfall of 250 - 150 - 60 = 40 becomes a receivable, and
    // that verdict is payable.
    const auto r = Posting::checkout(dm->ADOC1, bill("XS202403080001"), Posting::Mode::New,
                                     {m("250"), m("150"), m("60")});
    ASSERT_TRUE(r.ok()) << s(r.error);

    // The totals are those of the lines: 2 + 1 + 3 pieces, 170 + 50 + 30.
    EXPECT_EQ(rows("select shbj, dh, kdrq, rq, zhidan, jsr, hybm, hymc, hjsl, hjje, bcjf, bz, ysje, skzf, xjzf "
                   "from xsglz"),
              QStringList{"已审核|XS202403080001|2024-03-08|2024-03-07|系统管理员|张师傅|1001|王五|6|250|5|it's "
                          "100%|250|150|60"});
    // xsfx holds one row per line with the header's rq, member, jsr and bz. Cost and margin are
    // copied from the line as they were: A001 keeps cbje 40 and margin 0 for 2 pieces, and GONE
    // keeps 12.3705 = 3 × 4.1235.
    EXPECT_EQ(rows("select dh, rq, hybm, hymc, jsr, lb, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, bz from xsfx "
                   "order by id"),
              (QStringList{"XS202403080001|2024-03-07|1001|王五|张师傅|洗护类|A001|洗发水|瓶|2|85|170|40|40|0|it's 100%",
                           "XS202403080001|2024-03-07|1001|王五|张师傅|服务类|S003|剪发|次|1|50|50|0|0|0|it's 100%",
                           "XS202403080001|2024-03-07|1001|王五|张师傅|洗护类|GONE|旧货|个|3|10|30|4.1235|12.3705|"
                           "17.6295|it's 100%"}));
    // Goods stock drops by the quantity sold, and A001's kcje is 8 × 40 = 320. The service item
    // stays at 0. GONE gets a new sp row at -3 using the line's unit cost, with amount -3 × 4.1235
    // = -12.3705 shown as -12.37.
    EXPECT_EQ(rows("select lb, txm, ppgg, dw, kcsl, kcjg, kcje from sp order by id"),
              (QStringList{"洗护类|A001|洗发水|瓶|8|40|320", "洗护类|B002|发胶|支|5|12|60", "服务类|S003|剪发|次|0|0|0",
                           "洗护类|GONE|旧货|个|-3|4.1235|-12.37"}));
    // Rest 250 - 150 - 60 = 40 is owed.
    EXPECT_EQ(rows("select dh, rq, kdrq, jsr, hybm, hymc, qk, bz from ysfx"),
              QStringList{"XS202403080001|2024-03-07|2024-03-07|张师傅|1001|王五|40|销售欠款"});
    // Member 1001 starts at balance 200, spending 0 and points 10. The card pays 150 (200 - 150 =
    // 50), spending grows by the due 250, and points grow by the header's 5.
    EXPECT_EQ(rows("select ye, zxf, zjf from kh where bm = '1001'"), QStringList{"50|250|15"});
    // After checkout every line of the only bill is yz.
    EXPECT_EQ(rows("select distinct bj from xsglc"), QStringList{"yz"});
}

// Every write of a save fails in turn: each time nothing of the bill is in
// the database. The bills have goods lines, a service line, a line whose
// goods row is gone, a receivable and a member; the held one a deleted line.
TEST_F(PostingTest, EachFailingWriteLeavesTheWholeDatabaseAsBefore)
{
    line("XS202403080001", "A001", "洗护类", "2", "85");
    line("XS202403080001", "S003", "服务类", "1", "50");
    exec("insert into xsglc (dh, bj, lb, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli) values "
         "('XS202403080001', 'dz', '洗护类', 'GONE', '旧货', '个', 10000, 100000, 100000, 40000, 40000, 60000)");
    // A held bill taken back: a saved line, a deleted one and a new one.
    exec("insert into xsglz (shbj, dh, kdrq, hybm) values ('未审核', 'XS202403080002', '2024-03-08', '1001')");
    line("XS202403080002", "A001", "洗护类", "1", "85", "yz");
    line("XS202403080002", "B002", "洗护类", "1", "30", "ds");
    line("XS202403080002", "GONE", "洗护类", "1", "10");
    line("XS202403080002", "S003", "服务类", "1", "50");

    // mustWrite names writes each save has to reach. New inserts the header and Modify updates it.
    // Only a checkout touches xsfx, sp, ysfx and kh. Saving the held bill also deletes its ds
    // line.
    struct Case
    {
        const char *name, *dh;
        Posting::Mode mode;
        bool checkout;
        QStringList mustWrite;
    } cases[] = {
        {"checkout of a new bill", "XS202403080001", Posting::Mode::New, true,
         {"insert xsglz", "insert xsfx", "update sp", "insert sp", "insert ysfx", "update kh", "update xsglc"}},
        {"checkout of a held bill", "XS202403080002", Posting::Mode::Modify, true,
         {"update xsglz", "insert xsfx", "update sp", "insert ysfx", "update kh", "update xsglc", "delete xsglc"}},
        {"hold of a new bill", "XS202403080001", Posting::Mode::New, false, {"insert xsglz", "update xsglc"}},
        {"hold of a held bill", "XS202403080002", Posting::Mode::Modify, false,
         {"update xsglz", "update xsglc", "delete xsglc"}},
    };
    // One snapshot serves every case, so each failed save must restore the database completely.
    const QStringList before = everything();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList writes = FaultHarness::check(dm->ADOC1, [&] {
            // Card and cash fall short of the due amount, so a checkout also writes a receivable
            // (insert ysfx).
            return c.checkout ? Posting::checkout(dm->ADOC1, bill(c.dh), c.mode, {m("200"), m("50"), m("20")}).ok()
                              : Posting::hold(dm->ADOC1, bill(c.dh), c.mode).ok();
        });
        for (const QString &w : c.mustWrite)
            EXPECT_TRUE(writes.contains(w)) << s(w) << " in " << s(writes.join(", "));
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(PostingTest, TheHeaderHoldsTheSumsOfItsOwnLinesOnly)
{
    line("XS202403080001", "A001", "洗护类", "2", "85");
    line("XS202403080001", "B002", "洗护类", "1", "30", "ds"); // deleted: not counted
    line("XS202403080009", "A001", "洗护类", "5", "100");      // another bill
    // bcjf is set on both lines of bill 1, including the ds one. The header's 1.2345 therefore
    // shows that only the dz line counted, as do hjsl 2 and hjje 170.
    exec("update xsglc set bcjf = 12345 where dh = 'XS202403080001'");
    exec("insert into xsglz (shbj, dh, kdrq, hybm) values ('未审核', 'XS202403080001', '2024-03-08', '1001')");
    ASSERT_TRUE(Posting::hold(dm->ADOC1, bill("XS202403080001"), Posting::Mode::Modify).ok());
    EXPECT_EQ(rows("select hjsl, hjje, bcjf from xsglz"), QStringList{"2|170|1.2345"});
    // A bill without lines is neither held nor checked out.
    EXPECT_EQ(Posting::hold(dm->ADOC1, bill("XS202403080005"), Posting::Mode::New).status, Posting::Status::Empty);
    EXPECT_EQ(Posting::checkout(dm->ADOC1, bill("XS202403080005"), Posting::Mode::New, {m("0"), m("0"), m("0")}).status,
              Posting::Status::Empty);
    // The refused empty bill left no header, so only the held one remains.
    EXPECT_EQ(rows("select count(*) from xsglz"), QStringList{"1"});
}

TEST(JudgePayment, SignAndSumChecks)
{
    using V = Posting::Verdict;
    // big is one raw unit below the int64 maximum. Card plus cash of two such values cannot be
    // summed, which gives OutOfRange.
    const Money big = Money::fromRaw(std::numeric_limits<int64_t>::max() - 1);
    struct Case
    {
        const char *due, *card, *cash;
        V verdict;
    } cases[] = {
        {"85", "85", "0", V::Accept},          {"85", "50", "50", V::Accept},       // change given
        {"85", "50", "0", V::SaleShort},       {"85", "-5", "90", V::SaleNegative}, {"85", "90", "-5", V::SaleNegative},
        {"0", "0", "0", V::Accept},            {"0", "0", "1", V::ZeroDuePaid},     {"0", "-1", "0", V::ZeroDuePaid},
        {"-30", "-30", "0", V::Accept},        {"-30", "-40", "0", V::Accept},      // paid back more: a receivable
        {"-30", "0", "-20", V::RefundShort},   {"-30", "0", "5", V::RefundPositive}, {"-30", "1", "-31", V::RefundPositive},
    };
    // For a positive due, a sum of at least the due is accepted (change is given), and less is
    // SaleShort. Any negative part is SaleNegative. A zero due accepts only zero parts. For a
    // negative due, a part above zero is RefundPositive, a sum at or below the due is accepted,
    // and a sum above it, such as -20 against -30, is RefundShort.
    for (const Case &c : cases)
        EXPECT_EQ(Posting::judgePayment(m(c.due), m(c.card), m(c.cash)), c.verdict)
            << c.due << " " << c.card << " " << c.cash;
    EXPECT_EQ(Posting::judgePayment(m("85"), big, big), V::OutOfRange);
    EXPECT_EQ(Posting::judgePayment(Money::invalid(), m("1"), m("1")), V::OutOfRange);
    // Only the shortfall verdicts are payable besides Accept; the shortfall is left as a
    // receivable.
    for (V v : {V::Accept, V::SaleShort, V::RefundShort})
        EXPECT_TRUE(Posting::isPayable(v));
    for (V v : {V::ZeroDuePaid, V::SaleNegative, V::RefundPositive, V::OutOfRange})
        EXPECT_FALSE(Posting::isPayable(v));
}

TEST_F(PostingTest, ACheckoutWithARefusedPaymentPostsNothing)
{
    line("XS202403080001", "A001", "洗护类", "1", "85");
    const QStringList before = everything();
    // A negative card part is SaleNegative, so the checkout stops as Invalid before anything is
    // written.
    EXPECT_EQ(Posting::checkout(dm->ADOC1, bill("XS202403080001"), Posting::Mode::New, {m("85"), m("-5"), m("90")})
                  .status,
              Posting::Status::Invalid);
    EXPECT_EQ(everything(), before);
}

TEST_F(PostingTest, ASecondSaveOfTheSameBillIsRefused)
{
    line("XS202403080001", "A001", "洗护类", "1", "85");
    ASSERT_TRUE(Posting::checkout(dm->ADOC1, bill("XS202403080001"), Posting::Mode::New, {m("85"), m("85"), m("0")}).ok());
    const QStringList after = everything();
    // The number already has a 已审核 header. Saving it again as New gives AlreadySaved, whether as a
    // checkout or a hold. Modify gives NotHeld, since only a 未审核 header counts as held.
    EXPECT_EQ(Posting::checkout(dm->ADOC1, bill("XS202403080001"), Posting::Mode::New, {m("85"), m("85"), m("0")}).status,
              Posting::Status::AlreadySaved);
    EXPECT_EQ(Posting::hold(dm->ADOC1, bill("XS202403080001"), Posting::Mode::New).status,
              Posting::Status::AlreadySaved);
    // A checked-out bill is no held bill any more.
    EXPECT_EQ(Posting::checkout(dm->ADOC1, bill("XS202403080001"), Posting::Mode::Modify, {m("85"), m("85"), m("0")}).status,
              Posting::Status::NotHeld);
    EXPECT_EQ(everything(), after);
}

// Saving one bill leaves the pending lines of every other number alone.
TEST_F(PostingTest, LineMarksAreSettledForTheSavedBillOnly)
{
    line("XS202403080001", "A001", "洗护类", "1", "85");
    line("XS202403080009", "A001", "洗护类", "1", "85");
    line("XS202403080009", "B002", "洗护类", "1", "30", "ds");
    // Holding bill 1 as New settles only bill 1's line. XS202403080009 keeps its dz and ds marks.
    ASSERT_TRUE(Posting::hold(dm->ADOC1, bill("XS202403080001"), Posting::Mode::New).ok());
    EXPECT_EQ(rows("select dh, bj from xsglc order by id"),
              (QStringList{"XS202403080001|yz", "XS202403080009|dz", "XS202403080009|ds"}));
    // The checkout of the held bill leaves the other number's marks alone too. It posts only its
    // own line to xsfx.
    ASSERT_TRUE(Posting::checkout(dm->ADOC1, bill("XS202403080001"), Posting::Mode::Modify, {m("85"), m("85"), m("0")}).ok());
    EXPECT_EQ(rows("select dh, bj from xsglc order by id"),
              (QStringList{"XS202403080001|yz", "XS202403080009|dz", "XS202403080009|ds"}));
    EXPECT_EQ(rows("select count(*) from xsfx"), QStringList{"1"});
}

} // namespace
