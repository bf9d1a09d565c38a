// The bill of one till among several: numbers, pending lines, held bills
// taken back, and what a till that is gone leaves behind.
#include "tillfixture.h"

#include "support/faultharness.h"

#include "admin/clearing.h"
#include "db/tills.h"
#include "sales/bill.h"

namespace {

const QDate Day(2024, 3, 8);

class BillTest : public ShopTest
{
protected:
    Connection &c() { return dm->ADOC1; }

    // A running till: its presence on its own connection, as a second
    // program's would be; it ends without a word when dropped.
    struct RunningTill
    {
        explicit RunningTill(const QString &source) : connection(source) {}
        qint64 id() const { return presence.id(); }
        Connection connection;
        Tills::Presence presence;
    };
    std::unique_ptr<RunningTill> running()
    {
        auto p = std::make_unique<RunningTill>(c().path());
        QString error;
        EXPECT_TRUE(p->presence.start(p->connection, &error)) << s(error);
        return p;
    }

    qint64 add(Bill &b, const char *txm)
    {
        const auto r = b.add(goods(txm), m("0.85"), QStringLiteral("金卡"));
        EXPECT_TRUE(r.ok()) << s(r.error);
        return r.id;
    }

    Posting::BillHeader header()
    {
        Posting::BillHeader h;
        h.rq = h.kdrq = "2024-03-08";
        h.zhidan = "系统管理员";
        h.jsr = "张师傅";
        h.hybm = "1001";
        h.hymc = "王五";
        return h;
    }

    QString heldBy(const QString &dh)
    {
        return scalar(QStringLiteral("select syj from xsglz where dh = :dh"), {{":dh", dh}});
    }
};

// The measured fault: two tills on one file were given the same bill number
// and their lines merged into one bill.
TEST_F(BillTest, TwoTillsNeverShareANumberOrALine)
{
    const auto a = running(), b = running();
    Bill billA(c(), a->id()), billB(c(), b->id());
    ASSERT_TRUE(billA.openNew(Day).ok());
    ASSERT_TRUE(billB.openNew(Day).ok());
    EXPECT_EQ(billA.number(), "XS202403080001");
    EXPECT_EQ(billB.number(), "XS202403080002");
    add(billA, "A001");
    add(billB, "B002");
    add(billB, "S003");
    // B opening again mends what gone tills left: A is running, its line stays.
    ASSERT_TRUE(billB.mendLeftovers().ok());
    EXPECT_EQ(billA.totals()->count, 1);
    ASSERT_TRUE(billA.checkout(header(), {m("85"), m("0"), m("85")}).ok());
    EXPECT_EQ(rows("select txm from xsfx where dh = 'XS202403080001'"), QStringList{"A001"});
    EXPECT_EQ(billB.totals()->count, 2);
    EXPECT_FALSE(billA.isOpen());
    // A's next bill comes after B's.
    ASSERT_TRUE(billA.openNew(Day).ok());
    EXPECT_EQ(billA.number(), "XS202403080003");
}

TEST_F(BillTest, ALeftBillGivesItsNumberBackOnlyWhileItIsTheLast)
{
    Bill one(c(), 0);
    ASSERT_TRUE(one.openNew(Day).ok());
    add(one, "A001");
    ASSERT_TRUE(one.leave().ok());
    EXPECT_EQ(scalar("select count(*) from xsglc"), "0");
    // Alone, the till numbers as before: the number comes again.
    ASSERT_TRUE(one.openNew(Day).ok());
    EXPECT_EQ(one.number(), "XS202403080001");
    Bill other(c(), 0);
    ASSERT_TRUE(other.openNew(Day).ok());
    // A later number was taken: the first stays used.
    ASSERT_TRUE(one.openNew(Day).ok());
    EXPECT_EQ(one.number(), "XS202403080003");
}

TEST_F(BillTest, AHeldBillIsOpenOnOneTillAtATime)
{
    const auto a = running(), b = running();
    Bill billA(c(), a->id()), billB(c(), b->id());
    ASSERT_TRUE(billA.openNew(Day).ok());
    add(billA, "A001");
    const QString held = billA.number();
    ASSERT_TRUE(billA.hold(header()).ok());

    ASSERT_TRUE(billB.takeBack(held).ok());
    EXPECT_EQ(heldBy(held), QString::number(b->id()));
    const Bill::Result refused = billA.takeBack(held);
    EXPECT_EQ(refused.status, Bill::Status::Claimed);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("收银台%1").arg(b->id()))) << s(refused.error);
    // A posting of the held bill by a till that does not have it open is refused.
    Posting::BillHeader h = header();
    h.dh = held;
    h.till = a->id();
    EXPECT_EQ(Posting::hold(c(), h, Posting::Mode::Modify).status, Posting::Status::Claimed);

    // B deletes the saved line (marked until saved) and lets the bill go: the
    // line comes back and A may take the bill.
    const qint64 line = billB.lines()->front().id;
    ASSERT_TRUE(billB.remove(line).ok());
    ASSERT_TRUE(billB.leave().ok());
    EXPECT_EQ(heldBy(held), "0");
    ASSERT_TRUE(billA.takeBack(held).ok());
    EXPECT_EQ(billA.totals()->count, 1);
    add(billA, "B002");
    ASSERT_TRUE(billA.checkout(header(), {m("115"), m("0"), m("115")}).ok());
    EXPECT_EQ(heldBy(held), "0");
    EXPECT_EQ(billB.takeBack(held).status, Bill::Status::NotHeld);
}

// A till that crashed with a held bill open and a new bill's lines pending:
// the next till to open puts it right, and may take the bill.
TEST_F(BillTest, WhatAGoneTillLeftIsMendedAndItsBillsLetGo)
{
    auto a = running();
    const auto b = running();
    Bill billA(c(), a->id());
    ASSERT_TRUE(billA.openNew(Day).ok());
    add(billA, "A001");
    const QString held = billA.number();
    ASSERT_TRUE(billA.hold(header()).ok());
    ASSERT_TRUE(billA.takeBack(held).ok());
    ASSERT_TRUE(billA.remove(billA.lines()->front().id).ok());
    add(billA, "B002");
    Bill pendingA(c(), a->id());
    ASSERT_TRUE(pendingA.openNew(Day).ok());
    add(pendingA, "S003");
    EXPECT_EQ(rows("select dh, txm, bj from xsglc order by id"),
              (QStringList{held + "|A001|ds", held + "|B002|dz", pendingA.number() + "|S003|dz"}));

    a.reset(); // the program ends without a word
    Bill billB(c(), b->id());
    ASSERT_TRUE(billB.openNew(Day).ok());
    ASSERT_TRUE(billB.mendLeftovers().ok());
    EXPECT_EQ(rows("select dh, txm, bj from xsglc order by id"), QStringList{held + "|A001|yz"});
    EXPECT_EQ(heldBy(held), "0");
    ASSERT_TRUE(billB.takeBack(held).ok());
}

// The measured fault: clearing the sales data let the bill numbers start
// again while the bills' receivables kept the old ones.
TEST_F(BillTest, ClearingTheSalesDoesNotStartTheNumbersAgain)
{
    Bill bill(c(), 0);
    ASSERT_TRUE(bill.openNew(Day).ok());
    add(bill, "A001");
    ASSERT_TRUE(bill.checkout(header(), {m("85"), m("0"), m("50")}).ok());
    EXPECT_EQ(rows("select dh, qk from ysfx"), QStringList{"XS202403080001|35"});
    QString error;
    ASSERT_TRUE(Clearing::clear(c(), *Clearing::group(QStringLiteral("CB3")), &error)) << s(error);
    ASSERT_TRUE(bill.openNew(Day).ok());
    EXPECT_EQ(bill.number(), "XS202403080002");
}

TEST_F(BillTest, TakingBackABillOfAGoneTillWritesWholeOrNotAtAll)
{
    exec("insert into xsglz (shbj, dh, kdrq, rq, hybm, syj) values ('未审核', 'XS202403080007', '2024-03-08', "
         "'2024-03-08', '1001', 99)");
    exec("insert into xsglc (dh, bj, txm, sl, syj) values ('XS202403080007', 'ds', 'A001', 10000, 99),"
         "('XS202403080007', 'dz', 'B002', 10000, 99), ('XS202403080007', 'yz', 'S003', 10000, 0)");
    const QStringList writes = FaultHarness::check(c(), [&] {
        Bill b(c(), 5);
        return b.takeBack(QStringLiteral("XS202403080007")).ok();
    });
    EXPECT_GE(writes.size(), 3) << s(writes.join(", "));
    const QStringList opens = FaultHarness::check(c(), [&] {
        Bill b(c(), 5);
        return b.openNew(Day).ok();
    });
    EXPECT_GE(opens.size(), 2) << s(opens.join(", "));
}

} // namespace
