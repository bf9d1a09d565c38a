// A server that goes away mid-work and comes back: a cluster of this test's
// own, stopped at once as a power cut would and started again (the server run
// only).
#include "db/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class ServerLoss : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = QDir::temp().filePath(QStringLiteral("salon-loss-%1").arg(QCoreApplication::applicationPid()));
        ASSERT_TRUE(server("restart"));
        address = QStringLiteral("postgresql:///postgres?host=%1&user=postgres").arg(dir);
    }
    void TearDown() override { server("stop"); }

    // A durable cluster: what was committed before the cut stays.
    bool server(const char *command)
    {
        qputenv("SALON_TEST_DURABLE", "1");
        return QProcess::execute(QStringLiteral("bash"), {QStringLiteral(SALON_SOURCE_DIR "/scripts/test-server"),
                                                          QString::fromLatin1(command), dir})
               == 0;
    }
    qint64 members(Connection &c)
    {
        const auto n = c.scalar(QStringLiteral("select count(*) from kh where bm like '20%'"));
        return n ? n->toInteger() : -1;
    }

    QString dir, address;
};

TEST_F(ServerLoss, IsSaidPlainlyNothingIsHalfWrittenAndTheNextWorkConnectsAgain)
{
    Connection c(address);
    ASSERT_TRUE(c.open()) << c.errorText().toStdString(); // an empty database becomes the shop's
    ASSERT_TRUE(c.exec(QStringLiteral("insert into kh (bm, mc) values ('2001', '甲')")));

    // Lost outside a transaction: said in the operator's words.
    ASSERT_TRUE(server("halt"));
    EXPECT_FALSE(c.exec(QStringLiteral("insert into kh (bm, mc) values ('2002', '乙')")));
    EXPECT_EQ(c.error(), Connection::Error::Lost);
    EXPECT_EQ(c.errorText(), Connection::lostText());
    EXPECT_FALSE(c.scalar(QStringLiteral("select count(*) from kh")).has_value());
    EXPECT_EQ(c.error(), Connection::Error::Lost);

    // Back again: the next statement connects by itself.
    ASSERT_TRUE(server("start"));
    EXPECT_TRUE(c.exec(QStringLiteral("insert into kh (bm, mc) values ('2003', '丙')"))) << c.errorText().toStdString();
    EXPECT_EQ(members(c), 2);

    // Lost inside a transaction: the commit fails, and nothing of it stays.
    {
        Transaction tx(c);
        ASSERT_TRUE(tx.isActive());
        ASSERT_TRUE(c.exec(QStringLiteral("insert into kh (bm, mc) values ('2004', '丁')")));
        ASSERT_TRUE(server("halt"));
        EXPECT_FALSE(tx.commit());
        EXPECT_EQ(c.error(), Connection::Error::Lost);
    }
    EXPECT_FALSE(c.inTransaction());
    ASSERT_TRUE(server("start"));
    EXPECT_EQ(members(c), 2);
    EXPECT_TRUE(c.exec(QStringLiteral("insert into kh (bm, mc) values ('2005', '戊')")));
    EXPECT_EQ(members(c), 3);
}

} // namespace
