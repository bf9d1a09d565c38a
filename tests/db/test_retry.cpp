// A posting the server broke off to settle a conflict with another till's
// runs again, a few times at most, and then says so in Chinese; inside an
// outer transaction it runs once (the outer posting is the one to run again).
#include "db/connection.h"
#include "support/tempdb.h"

#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// A step the server fails as it fails a transaction that lost to another
// (SQLSTATE 40001).
const QString Conflict = QStringLiteral("select salon_test_conflict()");

class Retry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(c.isServer());
        ASSERT_TRUE(c.exec(QStringLiteral("create function salon_test_conflict() returns integer language plpgsql as "
                                          "$$ begin raise exception using errcode = 'serialization_failure'; end $$")));
    }

    struct Outcome
    {
        bool ok = false;
        QString error;
    };
    // A posting that adds a supplier and meets a conflict on its first
    // `conflicts` runs.
    Outcome post(int conflicts, int &runs)
    {
        ++runs;
        Transaction t(c);
        if (!t.isActive() || !c.exec(QStringLiteral("insert into ghs (mc) values ('甲')"))
            || (runs <= conflicts && !c.scalar(Conflict)) || !t.commit())
            return {false, c.errorText()};
        return {true, {}};
    }
    qint64 suppliers()
    {
        const auto v = c.scalar(QStringLiteral("select count(*) from ghs"));
        return v ? v->toInteger() : -1;
    }

    TempDb db;
    Connection &c = db.connection();
};

TEST_F(Retry, APostingBrokenOffRunsAgainAndAtLastSaysSo)
{
    const struct
    {
        int conflicts;
        int runs;
        bool ok;
    } cases[] = {{0, 1, true}, {1, 2, true}, {Connection::PostingAttempts - 1, Connection::PostingAttempts, true},
                 {100, Connection::PostingAttempts, false}};
    qint64 expected = suppliers();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.conflicts);
        int runs = 0;
        const Outcome o = c.retrying([&] { return post(k.conflicts, runs); });
        EXPECT_EQ(runs, k.runs);
        EXPECT_EQ(o.ok, k.ok);
        if (!k.ok) {
            EXPECT_EQ(o.error, Connection::busyText());
        }
        // Each broken-off run wrote nothing; a posting that went through wrote once.
        expected += k.ok ? 1 : 0;
        EXPECT_EQ(suppliers(), expected);
    }
}

TEST_F(Retry, InsideATransactionThePostingRunsOnce)
{
    int runs = 0;
    {
        Transaction outer(c);
        ASSERT_TRUE(outer.isActive());
        EXPECT_FALSE(c.retrying([&] { return post(1, runs); }).ok);
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(suppliers(), 0);
}

// Two tills locking the same two rows in opposite orders: the server breaks
// one posting off, which then runs again and goes through.
TEST_F(Retry, ADeadlockWithAnotherTillIsRunAgain)
{
    ASSERT_TRUE(c.exec(QStringLiteral("insert into ghs (mc) values ('A')")));
    const qint64 a = c.lastInsertId();
    ASSERT_TRUE(c.exec(QStringLiteral("insert into ghs (mc) values ('B')")));
    const qint64 b = c.lastInsertId();

    std::promise<void> bLocked;
    std::thread other([&] {
        PGconn *o = PQconnectdb(db.path().toUtf8().constData());
        auto run = [o](const QString &sql) { PQclear(PQexec(o, sql.toUtf8().constData())); };
        run(QStringLiteral("begin"));
        run(QStringLiteral("update ghs set bz = 'other' where id = %1").arg(b));
        bLocked.set_value();
        // The posting has locked A and waits for B by now.
        QThread::msleep(500);
        run(QStringLiteral("update ghs set bz = 'other' where id = %1").arg(a));
        run(QStringLiteral("commit"));
        PQfinish(o);
    });
    bLocked.get_future().wait();
    int runs = 0;
    const bool ok = c.retrying([&] {
        ++runs;
        Transaction t(c);
        return t.isActive() && c.exec(QStringLiteral("update ghs set bz = 'till' where id = :id"), {{":id", a}})
               && c.exec(QStringLiteral("update ghs set bz = 'till' where id = :id"), {{":id", b}}) && t.commit();
    });
    other.join();
    EXPECT_TRUE(ok) << c.errorText().toStdString();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(c.conflicts(), 1u);
    const auto last = c.scalar(QStringLiteral("select count(*) from ghs where bz = 'till'"));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->toInteger(), 2);
}

} // namespace
