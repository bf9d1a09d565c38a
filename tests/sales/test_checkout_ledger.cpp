// Checkout changes the member through the member ledger.
#include "tillfixture.h"

#include "members/ledger.h"
#include "sales/posting.h"

namespace {

// Each test starts with members 1001, 1002 and 1003 given their opening ledger lines. It also
// starts with one pending line on bill XS202403080001, so a checkout has something to post.
class CheckoutLedgerTest : public ShopTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that dm and the shop tables exist before any ledger line is
        // written.
        ShopTest::SetUp();
        // The fixture's members were written without their opening lines.
        for (const char *card : {"1001", "1002", "1003"})
            ASSERT_TRUE(Ledger::openingLine(dm->ADOC1, Ledger::MemberRef::card(QString::fromLatin1(card)),
                                     {MemberLedger::Opening, {}, {}})
                            .ok());
        // Money and quantities are raw integers at four decimals: 2 pieces at 85 make 170 with 17
        // points. That is the due amount and the points the checkout below expects.
        exec("insert into xsglc (dh, bj, lb, txm, ppgg, dw, sl, jg, je, bcjf) values "
             "('XS202403080001', 'dz', '洗护类', 'A001', '洗发水', '瓶', 20000, 850000, 1700000, 170000)");
    }

    // The header uses the bill number inserted in SetUp, and the card given becomes the member
    // code hybm.
    Posting::BillHeader bill(const char *card)
    {
        Posting::BillHeader h;
        h.dh = QStringLiteral("XS202403080001");
        h.rq = h.kdrq = QStringLiteral("2024-03-08");
        h.zhidan = QStringLiteral("收银员甲");
        h.hybm = QString::fromLatin1(card);
        return h;
    }
};

TEST_F(CheckoutLedgerTest, ACheckoutIsOneConsumptionLineOfTheBill)
{
    // 170 due: 150 from the card, 20 in cash; 17 points.
    const auto r = Posting::checkout(dm->ADOC1, bill("1001"), Posting::Mode::New, {m("170"), m("150"), m("20")});
    ASSERT_TRUE(r.ok()) << s(r.error);
    // The opening line copies the member's starting figures: balance 200, points 10, spending 0.
    // The checkout line carries its changes and the new running figures: 200 - 150 = 50, 10 + 17 =
    // 27, 0 + 170 = 170.
    EXPECT_EQ(rows("select l.hybm, l.sj, l.czy, l.dh, l.lx, l.bdye, l.bdzjf, l.bdzxf, l.ye, l.zjf, l.zxf "
                   "from khls l join kh k on k.id = l.hyid where k.bm = '1001' order by l.id"),
              (QStringList{"1001|2024-03-08 10:00:00|||期初|200|10|0|200|10|0",
                           "1001|2024-03-08 10:00:00|收银员甲|XS202403080001|消费|-150|17|170|50|27|170"}));
    // The kh row must end on the same figures as the last ledger line.
    EXPECT_EQ(rows("select ye, zjf, zxf from kh where bm = '1001'"), QStringList{"50|27|170"});
    // check recomputes the ledger against the members and reports any row whose totals differ.
    const Ledger::CheckResult check = Ledger::check(dm->ADOC1);
    ASSERT_TRUE(check.ok) << s(check.error);
    EXPECT_TRUE(check.mismatches.empty());
}

TEST_F(CheckoutLedgerTest, ACheckoutThatCannotWriteItsLineWritesNothing)
{
    // Adding the khls rows to the snapshot lets the comparison also cover the ledger lines.
    const auto lines = [&] { return rows("select * from khls order by id"); };
    const QStringList before = everything() + lines();
    // With this trigger every insert into khls aborts. The checkout then fails at its ledger line,
    // and the snapshot must show that no table keeps any other write of that call.
    exec("create trigger no_lines before insert on khls begin select raise(abort, 'disk gone'); end");
    const auto r = Posting::checkout(dm->ADOC1, bill("1001"), Posting::Mode::New, {m("170"), m("150"), m("20")});
    EXPECT_EQ(r.status, Posting::Status::Failed);
    EXPECT_EQ(everything() + lines(), before);

    // A balance that would leave the range is refused as before.
    exec("drop trigger no_lines");
    // This balance is 808 raw units above the int64 minimum. Taking 150 (raw 1500000) from it
    // would pass that minimum, so the checkout is judged Invalid rather than Failed, and again
    // nothing changes.
    exec("update kh set ye = -9223372036854775000 where bm = '1001'");
    const QStringList edge = everything() + lines();
    const auto far = Posting::checkout(dm->ADOC1, bill("1001"), Posting::Mode::New, {m("170"), m("150"), m("20")});
    EXPECT_EQ(far.status, Posting::Status::Invalid);
    EXPECT_EQ(everything() + lines(), edge);
}

} // namespace
