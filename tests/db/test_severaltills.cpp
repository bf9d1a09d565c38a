// Several programs on one file: a writer waits for another and then says so
// in the operator's words; every commit is announced, and what another
// program committed is seen by the tables it changed.
#include "db/changes.h"
#include "db/connection.h"
#include "db/tills.h"
#include "support/tempdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

std::string s(const QString &q)
{
    return q.toStdString();
}

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "db_tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

struct ShortWait
{
    ShortWait() { Connection::setBusyTimeout(150); }
    ~ShortWait() { Connection::setBusyTimeout(5000); }
};

TEST(SeveralTills, AWriterWaitsForTheOtherAndThenSaysSoInChinese)
{
    TempDb db;
    ShortWait wait;
    Connection other(db.path());
    ASSERT_TRUE(other.open());
    {
        Transaction holding(db.connection());
        ASSERT_TRUE(holding.isActive());
        ASSERT_TRUE(db.connection().exec(QStringLiteral("insert into yg (xm) values ('甲')")));
        // Reading never waits for the writer.
        EXPECT_EQ(other.scalar(QStringLiteral("select count(*) from yg"))->toInteger(), 0);
        // Writing does, then fails in words the operator can read.
        Transaction refused(other);
        EXPECT_FALSE(refused.isActive());
        EXPECT_EQ(other.error(), Connection::Error::Busy);
        EXPECT_EQ(other.errorText(), Connection::busyText());
        EXPECT_FALSE(other.exec(QStringLiteral("insert into yg (xm) values ('乙')")));
        EXPECT_EQ(other.errorText(), Connection::busyText());
        EXPECT_FALSE(other.inTransaction());
        ASSERT_TRUE(holding.commit());
    }
    EXPECT_TRUE(other.exec(QStringLiteral("insert into yg (xm) values ('乙')"))) << s(other.errorText());
    // A write alone keeps what its caller reads of it.
    EXPECT_EQ(other.changes(), 1);
    EXPECT_EQ(other.scalar(QStringLiteral("select max(id) from yg"))->toInteger(), other.lastInsertId());
    EXPECT_GT(Connection::busyWaits(), 0);
}

TEST(SeveralTills, EveryCommitIsAnnouncedWithItsTablesAndRows)
{
    ensureApplication();
    TempDb db;
    Connection &c = db.connection();
    // What making the test's file announced goes first.
    Changes::hub().flush();
    std::vector<Change> seen;
    auto link = QObject::connect(&Changes::hub(), &Changes::changed, [&](const Change &ch) { seen.push_back(ch); });
    {
        Transaction tx(c);
        ASSERT_TRUE(c.exec(QStringLiteral("insert into yg (xm) values ('甲')")));
        ASSERT_TRUE(c.exec(QStringLiteral("update kh set mc = mc where bm = '0'")));
        // Nothing is said before the commit.
        Changes::hub().flush();
        EXPECT_TRUE(seen.empty());
        ASSERT_TRUE(tx.commit());
    }
    // A rolled back transaction and a temporary table say nothing.
    {
        Transaction tx(c);
        ASSERT_TRUE(c.exec(QStringLiteral("delete from yg")));
    }
    ASSERT_TRUE(c.exec(QStringLiteral("create temp table scratch (n integer)")));
    ASSERT_TRUE(c.exec(QStringLiteral("insert into scratch (n) values (1)")));
    Changes::hub().flush();
    QObject::disconnect(link);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tables, (QSet<QString>{"yg", "kh"}));
    EXPECT_EQ(seen[0].rows.value("yg"), QSet<qint64>{c.scalar(QStringLiteral("select id from yg"))->toInteger()});
    EXPECT_FALSE(seen[0].elsewhere);
}

// Announcements wait for the event loop; a long wait keeps only the table
// names of tables written many times, never a growing list of rows.
TEST(SeveralTills, ManyChangesWaitingNameTheTableAlone)
{
    Change waiting;
    for (qint64 id = 1; id <= 1500; ++id) {
        Change one;
        one.tables = {QStringLiteral("xsfx"), QStringLiteral("kh")};
        one.rows[QStringLiteral("xsfx")] = {id};
        one.rows[QStringLiteral("kh")] = {1};
        waiting.add(one);
    }
    EXPECT_TRUE(waiting.touches(QStringLiteral("xsfx")));
    EXPECT_FALSE(waiting.rows.contains(QStringLiteral("xsfx")));
    EXPECT_EQ(waiting.rows.value(QStringLiteral("kh")), QSet<qint64>{1});
}

TEST(SeveralTills, WhatAnotherProgramCommittedIsSeenByItsTables)
{
    ensureApplication();
    TempDb db;
    Connection other(db.path());
    ASSERT_TRUE(other.open());
    Connection &c = db.connection();
    ChangeWatch watch(c, 60000);
    EXPECT_FALSE(watch.poll());
    ASSERT_TRUE(other.exec(QStringLiteral("insert into yg (xm) values ('甲')")));
    {
        Transaction tx(other);
        ASSERT_TRUE(other.exec(QStringLiteral("update sp set kcsl = 1")));
        ASSERT_TRUE(other.exec(QStringLiteral("insert into lb (lb) values ('新类')")));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(c.changedElsewhere(), (QSet<QString>{"yg", "sp", "lb"}));
    EXPECT_TRUE(c.changedElsewhere().isEmpty());
    // Its own commits are not news to a program.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into yg (xm) values ('乙')")));
    EXPECT_TRUE(c.changedElsewhere().isEmpty());
    // The watch announces it, marked as another program's.
    std::vector<Change> seen;
    auto link = QObject::connect(&Changes::hub(), &Changes::changed, [&](const Change &ch) { seen.push_back(ch); });
    Changes::hub().flush();
    seen.clear();
    ASSERT_TRUE(other.exec(QStringLiteral("delete from lb")));
    EXPECT_TRUE(watch.poll());
    Changes::hub().flush();
    QObject::disconnect(link);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tables, QSet<QString>{"lb"});
    EXPECT_TRUE(seen[0].elsewhere);
}

TEST(SeveralTills, ARunningProgramIsSeenAndAGoneOneIsNot)
{
    TempDb db;
    Connection &c = db.connection();
    // Two programs, each on its own connection.
    auto firstConnection = std::make_unique<Connection>(db.path());
    Connection secondConnection(db.path());
    ASSERT_TRUE(firstConnection->open());
    ASSERT_TRUE(secondConnection.open());
    EXPECT_FALSE(Tills::anyOtherProgram(db.path()));
    auto first = std::make_unique<Tills::Presence>();
    Tills::Presence second;
    ASSERT_TRUE(first->start(*firstConnection));
    ASSERT_TRUE(second.start(secondConnection));
    EXPECT_TRUE(Tills::anyOtherProgram(db.path()));
    ASSERT_TRUE(second.heartbeat(secondConnection, QStringLiteral("收银员甲")));
    auto others = Tills::others(c, first->id());
    ASSERT_TRUE(others && others->size() == 1);
    EXPECT_EQ(others->front().id, second.id());
    EXPECT_EQ(others->front().operatorName, QStringLiteral("收银员甲"));
    EXPECT_TRUE(Tills::describe(*others).contains(QStringLiteral("操作员 收银员甲")));
    // The first ends without a word: it is gone at once, and forgotten.
    const qint64 gone = first->id();
    first.reset();
    firstConnection.reset();
    // (On a server the closed connection's session ends, and lets its lock
    // go, a moment after the program closed it.)
    QElapsedTimer ending;
    ending.start();
    while (c.isServer() && Tills::isRunning(c, gone) && ending.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_FALSE(Tills::isRunning(c, gone));
    EXPECT_TRUE(Tills::isRunning(c, second.id()));
    ASSERT_TRUE(Tills::forgetGone(c));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from syj"))->toInteger(), 1);
    second.stop(secondConnection);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from syj"))->toInteger(), 0);
    EXPECT_FALSE(Tills::anyOtherProgram(db.path()));
}

} // namespace
