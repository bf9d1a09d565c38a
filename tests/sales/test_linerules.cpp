// The life of a bill's lines through the rules, without windows.
#include "tillfixture.h"

#include "support/faultharness.h"

#include "sales/linerules.h"

namespace {

// The fixture drives LineRules directly on the shop connection, with no window involved.
class LineRulesTest : public ShopTest
{
protected:
    Connection &c() { return dm->ADOC1; }

    // A line of a gold-card member (discount 0.85); its id.
    qint64 add(const char *dh, const char *txm)
    {
        // An EXPECT is used here because a fatal assertion cannot sit in a function that returns a
        // value. On failure the returned id is whatever r holds.
        const auto r = LineRules::add(c(), QString::fromLatin1(dh), goods(txm), m("0.85"), QStringLiteral("金卡"));
        EXPECT_TRUE(r.ok()) << s(r.error);
        return r.id;
    }

    QStringList linesOf(const char *dh)
    {
        // Each line is read as pipe-joined columns in insertion order. The bill number is bound as
        // a parameter.
        return rows(QStringLiteral("select txm, bj, sl, zk, jg, je, bcjf, cbje, maoli from xsglc where dh = :dh "
                                   "order by id"),
                    {{":dh", QString::fromLatin1(dh)}});
    }
};

TEST_F(LineRulesTest, ALineIsAddedEditedDeletedAndRestored)
{
    // A001 at 100 with discount 0.85 gives 85, and points are 10 % of that (8.5). The margin is
    // the amount less cost, 85 - 40 = 45. B002 keeps 30 with discount 0.85 shown, and earns 3
    // points and a margin of 30 - 12 = 18.
    const qint64 a = add("XS202403080001", "A001");
    const qint64 b = add("XS202403080001", "B002");
    EXPECT_EQ(linesOf("XS202403080001"),
              (QStringList{"A001|dz|1|0.85|85|85|8.5|40|45", "B002|dz|1|0.85|30|30|3|12|18"}));

    // Three at 8.50: 25.5; the cost amount follows the quantity.
    ASSERT_TRUE(LineRules::edit(c(), "XS202403080001", a, m("3"), m("8.5"), "金卡").ok());
    // The edit keeps the discount and recomputes from quantity and price: 3 × 8.5 = 25.5, points
    // 2.55, cost 3 × 40 = 120, margin 25.5 - 120 = -94.5.
    EXPECT_EQ(linesOf("XS202403080001").first(), "A001|dz|3|0.85|8.5|25.5|2.55|120|-94.5");
    // The totals cover the bill's counted lines: 2 lines, 3 + 1 = 4 pieces, 25.5 + 30 = 55.5, and
    // 2.55 + 3 = 5.55 points.
    const auto t = LineRules::totals(c(), "XS202403080001");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->count, 2);
    EXPECT_EQ(t->sl, m("4"));
    EXPECT_EQ(t->je, m("55.5"));
    EXPECT_EQ(t->bcjf, m("5.55"));

    // A pending line goes at once.
    ASSERT_TRUE(LineRules::remove(c(), "XS202403080001", b).ok());
    // The dz line B002 is removed as a row, not marked.
    EXPECT_EQ(linesOf("XS202403080001").size(), 1);

    // Saved with the bill, then deleted while the bill is taken back: hidden,
    // and back when the bill is left unsaved.
    ASSERT_TRUE(LineRules::settle(c(), "XS202403080001"));
    ASSERT_TRUE(LineRules::remove(c(), "XS202403080001", a).ok());
    EXPECT_EQ(linesOf("XS202403080001"), QStringList{"A001|ds|3|0.85|8.5|25.5|2.55|120|-94.5"});
    EXPECT_EQ(LineRules::totals(c(), "XS202403080001")->count, 0);
    EXPECT_EQ(LineRules::remove(c(), "XS202403080001", a).status, LineRules::Status::NotOnBill);
    // S003 enters as a new dz line. abandon drops it and turns the ds line back into yz, which
    // restores the bill as it was saved.
    add("XS202403080001", "S003");
    ASSERT_TRUE(LineRules::abandon(c(), {"XS202403080001"}).ok());
    EXPECT_EQ(linesOf("XS202403080001"), QStringList{"A001|yz|3|0.85|8.5|25.5|2.55|120|-94.5"});
}

// No rule reaches a line through another bill's number, and the lines of a
// checked-out bill stay as posted.
TEST_F(LineRulesTest, EveryLineRuleRefusesALineOfAnotherBillOrOfAPostedBill)
{
    const qint64 own = add("XS202403080001", "A001");
    const qint64 held = add("XS202403080002", "A001");
    const qint64 posted = add("XS202403080003", "B002");
    // Only bill 1 keeps a dz line. Bill 2 gets a 未审核 header and bill 3 a 已审核 one, so the refusals
    // below can be told apart.
    exec("update xsglc set bj = 'yz' where dh <> 'XS202403080001'");
    exec("insert into xsglz (shbj, dh, kdrq, hjje) values ('未审核', 'XS202403080002', '2024-03-08', 850000),"
         "('已审核', 'XS202403080003', '2024-03-08', 300000)");
    const QStringList before = everything();

    using S = LineRules::Status;
    // mine has a pending line, done is the posted bill; held and posted are line ids of other
    // bills.
    const QString mine = QStringLiteral("XS202403080001"), done = QStringLiteral("XS202403080003");
    struct Case
    {
        const char *name;
        std::function<LineRules::Result()> rule;
        S status;
    } cases[] = {
        {"delete a held bill's line", [&] { return LineRules::remove(c(), mine, held); }, S::NotOnBill},
        {"delete a posted bill's line", [&] { return LineRules::remove(c(), mine, posted); }, S::NotOnBill},
        {"delete a line that is not there", [&] { return LineRules::remove(c(), mine, 999999); }, S::NotOnBill},
        {"edit a held bill's line", [&] { return LineRules::edit(c(), mine, held, m("2"), m("1"), "金卡"); },
         S::NotOnBill},
        {"edit a posted bill's line", [&] { return LineRules::edit(c(), mine, posted, m("2"), m("1"), "金卡"); },
         S::NotOnBill},
        {"delete on the posted bill", [&] { return LineRules::remove(c(), done, posted); }, S::Posted},
        {"edit on the posted bill", [&] { return LineRules::edit(c(), done, posted, m("2"), m("1"), "金卡"); },
         S::Posted},
        {"re-price the posted bill", [&] { return LineRules::reprice(c(), done, m("0.5"), "金卡"); }, S::Posted},
        {"add to the posted bill",
         [&] { return LineRules::add(c(), done, goods("A001"), m("1"), "金卡"); }, S::Posted},
        {"a number with a quote and a percent finds only itself",
         [&] { return LineRules::remove(c(), QStringLiteral("XS' or '1'='1%"), own); }, S::NotOnBill},
    };
    // Every case must return its status, carry an error text and change nothing. Lines reached
    // through another bill's number give NotOnBill, and any rule on the 已审核 bill gives Posted. The
    // number with a quote and a percent is matched only as a literal value.
    for (const Case &k : cases) {
        const LineRules::Result r = k.rule();
        EXPECT_EQ(r.status, k.status) << k.name;
        EXPECT_FALSE(r.error.isEmpty()) << k.name;
        EXPECT_EQ(everything(), before) << k.name;
    }
    // The bill's own line is reached.
    EXPECT_TRUE(LineRules::edit(c(), mine, own, m("2"), m("85"), "金卡").ok());
}

TEST_F(LineRulesTest, RepricingChangesTheBillsOwnLinesOnly)
{
    add("XS202403080001", "A001");
    add("XS202403080001", "B002");
    add("XS202403080002", "A001");
    // The other bill's lines are read before repricing so they can be compared afterwards.
    const QStringList other = linesOf("XS202403080002");

    // The default customer: full price, no points; the cost amounts stay.
    ASSERT_TRUE(LineRules::reprice(c(), "XS202403080001", m("1"), "无卡顾客").ok());
    // Discount 1 and the level 无卡顾客 bring A001 back to 100 with 0 points. The cost stays 40, so
    // the margin becomes 100 - 40 = 60.
    EXPECT_EQ(linesOf("XS202403080001"), (QStringList{"A001|dz|1|1|100|100|0|40|60", "B002|dz|1|1|30|30|0|12|18"}));
    EXPECT_EQ(linesOf("XS202403080002"), other);

    // A line that would not fit changes nothing.
    exec("update xsglc set sl = 9000000000000000000 where txm = 'B002'");
    // With B002's quantity raised to 9e18 raw, its new amount cannot fit. The rule is then refused
    // whole, so the A001 line, which would fit, is not changed either.
    const QStringList before = everything();
    EXPECT_EQ(LineRules::reprice(c(), "XS202403080001", m("0.85"), "金卡").status, LineRules::Status::Invalid);
    EXPECT_EQ(everything(), before);
}

TEST_F(LineRulesTest, MendingTakesAwayOtherNumbersPendingLinesAndBringsBackDeletedOnes)
{
    add("XS202403070004", "A001");                 // an earlier run's unsaved line
    add("XS202403080001", "B002");                 // the number the till opens on
    const qint64 kept = add("XS202403060002", "A001"); // a held bill's line deleted
    exec("update xsglc set bj = 'ds' where id = :id", {{":id", kept}});
    // Given the number the till opens on, mendLeftovers deletes dz lines of every other number and
    // keeps dz lines of that number. It also turns ds lines back into yz.
    ASSERT_TRUE(LineRules::mendLeftovers(c(), "XS202403080001").ok());
    EXPECT_EQ(rows("select dh, txm, bj from xsglc order by id"),
              (QStringList{"XS202403080001|B002|dz", "XS202403060002|A001|yz"}));
}

// The rules that write more than one row write them whole or not at all.
TEST_F(LineRulesTest, EachFailingWriteOfAManyRowRuleLeavesTheDatabaseAsBefore)
{
    // These rows give each rule below several rows to write: three pending lines to reprice, two
    // numbers to abandon with a ds line among them, and other numbers' dz lines to mend.
    add("XS202403080001", "A001");
    add("XS202403080001", "B002");
    add("XS202403080001", "S003");
    add("XS202403070001", "A001");
    const qint64 saved = add("XS202403070002", "B002");
    add("XS202403070002", "A001");
    exec("update xsglc set bj = 'ds' where id = :id", {{":id", saved}});
    const QStringList before = everything();

    struct Case
    {
        const char *name;
        std::function<bool()> rule;
    } cases[] = {
        {"re-price", [&] { return LineRules::reprice(c(), "XS202403080001", m("1"), "无卡顾客").ok(); }},
        {"leave bills unsaved",
         [&] { return LineRules::abandon(c(), {"XS202403070001", "XS202403070002"}).ok(); }},
        {"mend leftovers", [&] { return LineRules::mendLeftovers(c(), "XS202403080001").ok(); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // FaultHarness::check returns the names of the writes it saw. At least two proves the rule
        // really writes many rows, so the rollback is tested across a partial write.
        const QStringList writes = FaultHarness::check(c(), k.rule);
        EXPECT_GE(writes.size(), 2) << s(writes.join(", "));
        // After each rule has been run under the harness, the database must still equal the
        // snapshot.
        EXPECT_EQ(everything(), before);
    }
}

} // namespace
