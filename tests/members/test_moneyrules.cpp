// The rules of top-ups, bonus tiers and points exchanges: each writes whole or
// not at all, reads what it changes inside its transaction, refuses what it
// cannot post, and leaves the member ledger explaining the member.
#include "core/clock.h"
#include "db/dataset.h"
#include "members/exchange.h"
#include "members/ledger.h"
#include "members/topup.h"
#include "support/faultharness.h"
#include "support/tempdb.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Parses UTF-8 text so amounts like "499.99" and "-600" become Money.
Money m(const char *text)
{
    return Money::parse(QString::fromUtf8(text));
}

std::string s(const QString &q)
{
    return q.toStdString();
}

// Each test gets its own TempDb and a clock pinned to 14 March 2026 at 10:00. TearDown pins an
// empty date-time so later tests are not left on this one.
class MoneyRules : public ::testing::Test
{
protected:
    void SetUp() override { Clock::pin(QDateTime(QDate(2026, 3, 14), QTime(10, 0))); }
    void TearDown() override { Clock::pin({}); }

    Connection &c() { return db.connection(); }

    // A member with its opening line, as the member dialog leaves one.
    void addMember(const QString &bm, const char *ye, const char *zjf = "0")
    {
        // Every member gets level 无卡顾客, discount 1, total spend 0 and status 可用. Only the card,
        // balance and points vary.
        ASSERT_TRUE(c().exec(QStringLiteral("insert into kh (bm, mm, mc, dj, zk, ye, zjf, zxf, ztbj) values "
                                            "(:bm, '', :mc, '无卡顾客', :zk, :ye, :zjf, :zero, '可用')"),
                             {{":bm", bm},
                              {":mc", QStringLiteral("会员") + bm},
                              {":zk", Money::fromInt(1)},
                              {":ye", m(ye)},
                              {":zjf", m(zjf)},
                              {":zero", Money()}}));
        // Writes the opening ledger line, the 开户 line seen first in the ledger. Without it
        // expectLedgerAgrees would find the stored balance unexplained.
        ASSERT_TRUE(
            Ledger::openingLine(c(), Ledger::MemberRef::card(bm), {MemberLedger::Opened, QString(), QString()}).ok());
    }
    void addGift(const QString &txm, const char *sl, const char *jg, const char *jfjs)
    {
        // The gift's amount is stock times price rounded to two places, for example 5 × 2.5 =
        // 12.5.
        ASSERT_TRUE(c().exec(QStringLiteral("insert into zp (txm, ppgg, dw, sl, jg, je, jfjs) values "
                                            "(:txm, :ppgg, '个', :sl, :jg, :je, :jfjs)"),
                             {{":txm", txm},
                              {":ppgg", QStringLiteral("赠品") + txm},
                              {":sl", m(sl)},
                              {":jg", m(jg)},
                              {":je", (m(sl) * m(jg)).rounded2()},
                              {":jfjs", m(jfjs)}}));
    }
    Money value(const QString &sql, const Bindings &b = {})
    {
        const auto v = c().scalar(sql, b);
        // No row or a NULL gives Money::invalid, so a missing member or gift compares unequal to
        // any real amount instead of to zero.
        return v && !v->isNull() ? v->toMoney() : Money::invalid();
    }
    Money balance(const QString &bm) { return value(QStringLiteral("select ye from kh where bm = :bm"), {{":bm", bm}}); }
    Money points(const QString &bm) { return value(QStringLiteral("select zjf from kh where bm = :bm"), {{":bm", bm}}); }
    Money stock(const QString &txm) { return value(QStringLiteral("select sl from zp where txm = :t"), {{":t", txm}}); }
    void expectLedgerAgrees()
    {
        const Ledger::CheckResult r = Ledger::check(c());
        ASSERT_TRUE(r.ok) << s(r.error);
        // The streamed message is only built when the expectation fails, so front() is read only
        // when there is a mismatch.
        EXPECT_TRUE(r.mismatches.empty()) << "the ledger disagrees for " << s(r.mismatches.front().hybm);
    }
    // A top-up for card 1001 on the pinned date: je is the amount paid and zs the bonus,
    // defaulting to none.
    TopUp::Entry topUp(const char *je, const char *zs = "0")
    {
        return {QStringLiteral("2026-03-14"), QStringLiteral("1001"), m(je), m(zs), QStringLiteral("小王"),
                QStringLiteral("备注")};
    }
    // An exchange for card 1001 of gift txm, named and counted as addGift creates it, so the gift
    // lookup matches unless a field is changed.
    Exchange::Entry exchange(const char *sl, const QString &txm = QStringLiteral("G1"))
    {
        return {QStringLiteral("2026-03-14"), QStringLiteral("1001"), QStringLiteral("小王"), txm,
                QStringLiteral("赠品") + txm, QStringLiteral("个"), m(sl), QString()};
    }

    TempDb db;
};

// 50 + 100 paid + 10 bonus = 160, both stored and returned as balanceAfter; the row is marked
// audited as soon as it is saved.
TEST_F(MoneyRules, ATopUpMovesTheBalanceByPaidAndBonusAndItsUnauditTakesBothBack)
{
    addMember("1001", "50");
    const TopUp::Result saved = TopUp::save(c(), topUp("100", "10"), QStringLiteral("收银员"));
    ASSERT_TRUE(saved.ok()) << s(saved.error);
    EXPECT_EQ(balance("1001"), m("160"));
    EXPECT_EQ(saved.balanceAfter, m("160"));
    EXPECT_EQ(value(QStringLiteral("select je from czfx")), m("100"));
    EXPECT_EQ(value(QStringLiteral("select zs from czfx")), m("10"));
    EXPECT_EQ(c().scalar(QStringLiteral("select hymc || shbj from czfx"))->toText(), QStringLiteral("会员1001已审核"));

    // Edit of an audited row is refused; after the un-audit it is allowed.
    EXPECT_EQ(TopUp::save(c(), topUp("80"), QString(), saved.id).status, TopUp::Status::IsAudited);
    // Un-auditing takes back both paid and bonus: 160 − 110 = 50.
    ASSERT_TRUE(TopUp::unaudit(c(), saved.id, QStringLiteral("收银员")).ok());
    EXPECT_EQ(balance("1001"), m("50"));
    EXPECT_EQ(TopUp::unaudit(c(), saved.id, QString()).status, TopUp::Status::AlreadyUnaudited);
    // The edit posts the new 80 with no bonus, 50 + 80 = 130, and rewrites the same row; the count
    // stays 1.
    ASSERT_TRUE(TopUp::save(c(), topUp("80"), QString(), saved.id).ok());
    EXPECT_EQ(balance("1001"), m("130"));
    EXPECT_EQ(c().scalar(QStringLiteral("select count(*) from czfx"))->toInteger(), 1);

    // A withdrawal may take the balance below zero.
    ASSERT_TRUE(TopUp::save(c(), topUp("-200"), QString()).ok());
    // 130 − 200 = −70: a withdrawal is not refused for lack of balance.
    EXPECT_EQ(balance("1001"), m("-70"));
    Dataset lines(c(), QString());
    ASSERT_TRUE(lines.setStatement(QStringLiteral("select lx || ':' || dh as l from khls where hybm = '1001' order by id"))
                && lines.open());
    QStringList kinds;
    for (lines.first(); !lines.eof(); lines.next())
        kinds << lines.text(QStringLiteral("l"));
    // The re-posted edit keeps number CZ1 and the withdrawal gets CZ2; the opening line carries no
    // number.
    EXPECT_EQ(kinds.join(u' '), QStringLiteral("开户: 充值:CZ1 反审:CZ1 充值:CZ1 充值:CZ2"));
    expectLedgerAgrees();
}

TEST_F(MoneyRules, WhatATopUpCannotPostWritesNothing)
{
    addMember("1001", "50");
    // nearMax plus 100 overflows paid plus bonus. nearMax alone overflows the balance when added
    // to the member's 50.
    const Money nearMax = Money::fromRaw(std::numeric_limits<int64_t>::max() - 10);
    const struct
    {
        const char *what;
        TopUp::Entry entry;
        TopUp::Status status;
    } cases[] = {
        {"zero", topUp("0"), TopUp::Status::Invalid},
        {"invalid amount", {"2026-03-14", "1001", Money::invalid(), {}, "小王", {}}, TopUp::Status::Invalid},
        {"bonus on a withdrawal", topUp("-10", "1"), TopUp::Status::Invalid},
        {"negative bonus", topUp("10", "-1"), TopUp::Status::Invalid},
        {"paid and bonus overflow", {"2026-03-14", "1001", nearMax, m("100"), "小王", {}}, TopUp::Status::Invalid},
        {"balance overflow", {"2026-03-14", "1001", nearMax, {}, "小王", {}}, TopUp::Status::Invalid},
        {"unknown card", {"2026-03-14", "9999", m("10"), {}, "小王", {}}, TopUp::Status::NoMember},
        {"default customer", {"2026-03-14", "0", m("10"), {}, "小王", {}}, TopUp::Status::DefaultCustomer},
    };
    // One snapshot for all cases: each refusal must leave the file identical and no transaction
    // open.
    const QStringList before = FaultHarness::snapshot(c());
    for (const auto &k : cases) {
        const TopUp::Result r = TopUp::save(c(), k.entry, QString());
        EXPECT_EQ(r.status, k.status) << k.what;
        EXPECT_FALSE(r.error.isEmpty()) << k.what;
        EXPECT_FALSE(c().inTransaction()) << k.what;
        EXPECT_EQ(FaultHarness::snapshot(c()), before) << k.what;
    }
    // An unknown id is NotFound both for un-audit and for edit.
    EXPECT_EQ(TopUp::unaudit(c(), 4711, QString()).status, TopUp::Status::NotFound);
    EXPECT_EQ(TopUp::save(c(), topUp("10"), QString(), 4711).status, TopUp::Status::NotFound);
    EXPECT_EQ(FaultHarness::snapshot(c()), before);
}

// With the member deleted, the un-audit still succeeds but only changes the row's audit mark,
// since there is no balance left to reverse.
TEST_F(MoneyRules, UnauditingATopUpOfAMemberThatIsGoneOnlyMarksTheRow)
{
    addMember("1001", "50");
    const TopUp::Result saved = TopUp::save(c(), topUp("100"), QString());
    ASSERT_TRUE(saved.ok());
    ASSERT_TRUE(c().exec(QStringLiteral("delete from kh where bm = '1001'")));
    ASSERT_TRUE(TopUp::unaudit(c(), saved.id, QString()).ok());
    EXPECT_EQ(c().scalar(QStringLiteral("select shbj from czfx"))->toText(), TopUp::Unaudited);
}

TEST_F(MoneyRules, TheBonusIsThatOfTheHighestTierReached)
{
    // Tiers given out of order come back sorted by threshold, as the next check shows.
    ASSERT_TRUE(TopUp::setTiers(c(), {{m("1000"), m("150")}, {m("500"), m("50")}}).ok());
    const auto tiers = TopUp::tiers(c());
    ASSERT_TRUE(tiers);
    EXPECT_EQ(*tiers, (std::vector<TopUp::Tier>{{m("500"), m("50")}, {m("1000"), m("150")}}));
    const struct
    {
        const char *paid;
        const char *bonus;
    } cases[] = {{"499.99", "0"}, {"500", "50"}, {"999.99", "50"}, {"1000", "150"}, {"5000", "150"},
                 {"-600", "0"},   {"0", "0"}};
    for (const auto &k : cases)
        EXPECT_EQ(TopUp::bonusFor(*tiers, m(k.paid)), m(k.bonus)) << k.paid;
    EXPECT_EQ(TopUp::bonusFor({}, m("5000")), Money());

    // Tiers that cannot be kept leave the old ones.
    for (const std::vector<TopUp::Tier> &bad : std::vector<std::vector<TopUp::Tier>>{
             {{m("0"), m("5")}}, {{m("-1"), m("5")}}, {{m("10"), m("-5")}}, {{m("10"), m("1")}, {m("10"), m("2")}}}) {
        const TopUp::Result r = TopUp::setTiers(c(), bad);
        EXPECT_EQ(r.status, TopUp::Status::Invalid);
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_EQ(TopUp::tiers(c()), tiers);
    // An empty list is accepted and clears every tier.
    ASSERT_TRUE(TopUp::setTiers(c(), {}).ok());
    EXPECT_TRUE(TopUp::tiers(c())->empty());
}

TEST_F(MoneyRules, AnExchangeTakesPointsAndStockAndItsUnauditGivesThemBack)
{
    // 100 points; the gift has stock 5, price 2.5 and 30 points per unit. Two units take 60
    // points, leave 40 and stock 3, and the gift's amount becomes 3 × 2.5 = 7.5.
    addMember("1001", "0", "100");
    addGift("G1", "5", "2.5", "30");
    const Exchange::Result saved = Exchange::save(c(), exchange("2"), QStringLiteral("收银员"));
    ASSERT_TRUE(saved.ok()) << s(saved.error);
    EXPECT_EQ(saved.bcjf, m("60"));
    EXPECT_EQ(points("1001"), m("40"));
    EXPECT_EQ(stock("G1"), m("3"));
    EXPECT_EQ(value(QStringLiteral("select je from zp")), m("7.5"));
    EXPECT_EQ(value(QStringLiteral("select bcjf from duihuan")), m("60"));
    EXPECT_EQ(value(QStringLiteral("select jfjs from duihuan")), m("30"));

    // More than the points left is refused; exactly all of them is allowed,
    // and the stock may go below zero.
    EXPECT_EQ(Exchange::save(c(), exchange("1.34"), QString()).status, Exchange::Status::TooFewPoints);
    addGift("G2", "0", "1", "40");
    // G2 costs 40 per unit, exactly the 40 left, so points end at zero and its stock of 0 goes to
    // −1.
    ASSERT_TRUE(Exchange::save(c(), exchange("1", QStringLiteral("G2")), QString()).ok());
    EXPECT_EQ(points("1001"), Money());
    EXPECT_EQ(stock("G2"), m("-1"));

    // Un-audit; the edit then deducts the new quantity; a second un-audit is refused.
    EXPECT_EQ(Exchange::save(c(), exchange("1"), QString(), saved.id).status, Exchange::Status::IsAudited);
    // The un-audit gives back the first exchange's 60 points and 2 units: points 0 + 60 = 60,
    // stock 3 + 2 = 5.
    ASSERT_TRUE(Exchange::unaudit(c(), saved.id, QString()).ok());
    EXPECT_EQ(points("1001"), m("60"));
    EXPECT_EQ(stock("G1"), m("5"));
    EXPECT_EQ(Exchange::unaudit(c(), saved.id, QString()).status, Exchange::Status::AlreadyUnaudited);
    // The edited exchange of one unit takes 30: 60 − 30 = 30, stock 5 − 1 = 4.
    ASSERT_TRUE(Exchange::save(c(), exchange("1"), QString(), saved.id).ok());
    EXPECT_EQ(points("1001"), m("30"));
    EXPECT_EQ(stock("G1"), m("4"));
    expectLedgerAgrees();
}

TEST_F(MoneyRules, AnExchangeTakesThePointsBaseTheOperatorSawOrNothing)
{
    addMember("1001", "0", "100");
    addGift("G1", "5", "2.5", "30");
    Exchange::Entry shown = exchange("2");
    // shownBase is the points per unit the operator saw; it matches the gift's 30, so the save
    // goes through.
    shown.shownBase = m("30");
    const Exchange::Result saved = Exchange::save(c(), shown, QString());
    ASSERT_TRUE(saved.ok()) << s(saved.error);
    ASSERT_TRUE(Exchange::unaudit(c(), saved.id, QString()).ok());
    // The gift's base went up to 40 after the edit dialog showed 30.
    ASSERT_TRUE(c().exec(QStringLiteral("update zp set jfjs = 400000 where txm = 'G1'")));
    // The base now differs from the shown 30, so the save is refused. Points stay at the
    // un-audited 100, stock at 5, and the exchange row keeps its old base.
    const Exchange::Result refused = Exchange::save(c(), shown, QString(), saved.id);
    EXPECT_EQ(refused.status, Exchange::Status::BaseChanged);
    EXPECT_EQ(refused.error, Exchange::BaseChangedText);
    EXPECT_EQ(points("1001"), m("100"));
    EXPECT_EQ(stock("G1"), m("5"));
    EXPECT_EQ(value(QStringLiteral("select jfjs from duihuan")), m("30")); // the row as it was
    // Confirmed at the new base, it takes 2 × 40.
    shown.shownBase = m("40");
    ASSERT_TRUE(Exchange::save(c(), shown, QString(), saved.id).ok());
    // 100 − 2 × 40 = 20.
    EXPECT_EQ(points("1001"), m("20"));
    expectLedgerAgrees();
}

TEST_F(MoneyRules, UnauditingAnExchangeRecreatesAGiftThatIsGoneAndIsRefusedWithoutItsMember)
{
    addMember("1001", "0", "100");
    addGift("G1", "5", "2.5", "30");
    const Exchange::Result saved = Exchange::save(c(), exchange("2"), QString());
    ASSERT_TRUE(saved.ok());
    ASSERT_TRUE(c().exec(QStringLiteral("delete from zp")));
    // The un-audit re-creates the deleted gift from the exchange row. It gets stock 2 (the units
    // returned), price and amount zero, and the exchange's base of 30.
    ASSERT_TRUE(Exchange::unaudit(c(), saved.id, QString()).ok());
    EXPECT_EQ(c().scalar(QStringLiteral("select txm || ppgg || dw from zp"))->toText(), QStringLiteral("G1赠品G1个"));
    EXPECT_EQ(stock("G1"), m("2"));
    EXPECT_EQ(value(QStringLiteral("select jg from zp")), Money());
    EXPECT_EQ(value(QStringLiteral("select je from zp")), Money());
    EXPECT_EQ(value(QStringLiteral("select jfjs from zp")), m("30"));

    // Re-posting one unit takes the re-created stock from 2 to 1.
    ASSERT_TRUE(Exchange::save(c(), exchange("1"), QString(), saved.id).ok());
    // With the member gone the un-audit is refused, since it could not return the points, and
    // nothing in the file changes.
    ASSERT_TRUE(c().exec(QStringLiteral("delete from kh")));
    const QStringList before = FaultHarness::snapshot(c());
    const Exchange::Result r = Exchange::unaudit(c(), saved.id, QString());
    EXPECT_EQ(r.status, Exchange::Status::NoMember);
    EXPECT_EQ(s(r.error), "会员资料不存在，不可反审！");
    EXPECT_EQ(FaultHarness::snapshot(c()), before);
}

TEST_F(MoneyRules, WhatAnExchangeCannotPostWritesNothing)
{
    addMember("1001", "0", "100");
    // Gives card 0 ample points so that its refusal is DefaultCustomer and not TooFewPoints.
    ASSERT_TRUE(c().exec(QStringLiteral("update kh set zjf = 1000000 where bm = '0'")));
    addGift("G1", "5", "2.5", "30");
    Exchange::Entry defaultCustomer = exchange("1");
    defaultCustomer.hybm = QStringLiteral("0");
    Exchange::Entry unknownCard = exchange("1");
    unknownCard.hybm = QStringLiteral("9999");
    Exchange::Entry otherUnit = exchange("1");
    // A unit other than the gift's 个 finds no gift with that card, name and unit.
    otherUnit.dw = QStringLiteral("盒");
    const struct
    {
        const char *what;
        Exchange::Entry entry;
        Exchange::Status status;
    } cases[] = {
        {"quantity 0", exchange("0"), Exchange::Status::Invalid},
        {"negative quantity", exchange("-1"), Exchange::Status::Invalid},
        {"invalid quantity", {"2026-03-14", "1001", "小王", "G1", "赠品G1", "个", Money::invalid(), {}},
         Exchange::Status::Invalid},
        {"points overflow", {"2026-03-14", "1001", "小王", "G1", "赠品G1", "个",
                             Money::fromRaw(std::numeric_limits<int64_t>::max() / 2), {}},
         Exchange::Status::Invalid},
        {"too few points", exchange("3.34"), Exchange::Status::TooFewPoints},
        {"default customer", defaultCustomer, Exchange::Status::DefaultCustomer},
        {"unknown card", unknownCard, Exchange::Status::NoMember},
        {"gift not of that triple", otherUnit, Exchange::Status::NoGift},
    };
    const QStringList before = FaultHarness::snapshot(c());
    for (const auto &k : cases) {
        const Exchange::Result r = Exchange::save(c(), k.entry, QString());
        EXPECT_EQ(r.status, k.status) << k.what;
        EXPECT_FALSE(r.error.isEmpty()) << k.what;
        EXPECT_FALSE(c().inTransaction()) << k.what;
        EXPECT_EQ(FaultHarness::snapshot(c()), before) << k.what;
    }
}

TEST_F(MoneyRules, EveryPostingWritesWholeOrNotAtAll)
{
    // The setup leaves one of each state to post from: an audited and an un-audited top-up, an
    // audited and an un-audited exchange, and an audited exchange whose gift row is deleted.
    addMember("1001", "50", "100");
    addGift("G1", "5", "2.5", "30");
    ASSERT_TRUE(TopUp::setTiers(c(), {{m("500"), m("50")}}).ok());
    const TopUp::Result audited = TopUp::save(c(), topUp("100", "5"), QString());
    const TopUp::Result pending = TopUp::save(c(), topUp("30"), QString());
    ASSERT_TRUE(audited.ok() && pending.ok());
    ASSERT_TRUE(TopUp::unaudit(c(), pending.id, QString()).ok());
    const Exchange::Result swapped = Exchange::save(c(), exchange("1"), QString());
    const Exchange::Result open = Exchange::save(c(), exchange("1"), QString());
    ASSERT_TRUE(swapped.ok() && open.ok());
    ASSERT_TRUE(Exchange::unaudit(c(), open.id, QString()).ok());
    // A second gift whose row is gone: its un-audit re-creates it.
    addGift("G2", "5", "1", "10");
    const Exchange::Result orphan = Exchange::save(c(), exchange("1", QStringLiteral("G2")), QString());
    ASSERT_TRUE(orphan.ok());
    ASSERT_TRUE(c().exec(QStringLiteral("delete from zp where txm = 'G2'")));

    const struct
    {
        const char *what;
        std::function<bool()> run;
        const char *firstWrite;
    } postings[] = {
        {"new top-up", [&] { return TopUp::save(c(), topUp("500", "50"), QString()).ok(); }, "insert czfx"},
        {"edited top-up", [&] { return TopUp::save(c(), topUp("40"), QString(), pending.id).ok(); }, "update czfx"},
        {"top-up un-audit", [&] { return TopUp::unaudit(c(), audited.id, QString()).ok(); }, "update kh"},
        {"bonus tiers", [&] { return TopUp::setTiers(c(), {{m("100"), m("5")}, {m("200"), m("15")}}).ok(); },
         "delete czzs"},
        {"new exchange", [&] { return Exchange::save(c(), exchange("1"), QString()).ok(); }, "insert duihuan"},
        {"edited exchange", [&] { return Exchange::save(c(), exchange("2"), QString(), open.id).ok(); },
         "update duihuan"},
        {"exchange un-audit", [&] { return Exchange::unaudit(c(), swapped.id, QString()).ok(); }, "update kh"},
        {"exchange un-audit re-creating its gift", [&] { return Exchange::unaudit(c(), orphan.id, QString()).ok(); },
         "update kh"},
    };
    for (const auto &p : postings) {
        SCOPED_TRACE(p.what);
        // FaultHarness::check returns the writes the posting made, named by statement and table,
        // so the first must be the expected one.
        const QStringList writes = FaultHarness::check(c(), p.run);
        ASSERT_FALSE(writes.isEmpty());
        EXPECT_EQ(s(writes.first()), p.firstWrite);
        // Every posting but the tier list also writes a member ledger line.
        EXPECT_TRUE(writes.contains(QStringLiteral("insert khls")) || QString::fromLatin1(p.what) == u"bonus tiers");
    }
}

} // namespace
