#include "db/docnumbers.h"
#include "support/tempdb.h"

#include <gtest/gtest.h>

#include <set>

using DocNumbers::Kind;

namespace {

const QDate Day(2024, 3, 8);

struct DocNumbersTest : ::testing::Test
{
    TempDb db;
    Connection &c() { return db.connection(); }
    void save(const char *table, const char *dh, const char *kdrq)
    {
        ASSERT_TRUE(c().exec(QStringLiteral("insert into %1 (dh, kdrq) values (:dh, :k)").arg(QString::fromLatin1(table)),
                             {{":dh", QString::fromLatin1(dh)}, {":k", QString::fromLatin1(kdrq)}}));
    }
    std::string take(Kind k, QDate day = Day) { return DocNumbers::take(c(), k, day).value_or("LIMIT").toStdString(); }
    std::string peek(Kind k) { return DocNumbers::peek(c(), k, Day).value_or("LIMIT").toStdString(); }
    void setCounter(const char *kind, int js)
    {
        ASSERT_TRUE(c().exec(QStringLiteral("insert into djjs (zl, rq, js) values (:zl, '20240308', :js)"),
                             {{":zl", QString::fromLatin1(kind)}, {":js", qint64(js)}}));
    }
};

TEST_F(DocNumbersTest, EachKindAndDayCountsFromOne)
{
    save("xsglz", "XS202403070009", "2024-03-07");
    EXPECT_EQ(peek(Kind::XS), "XS202403080001");
    EXPECT_EQ(take(Kind::XS), "XS202403080001");
    EXPECT_EQ(take(Kind::XS), "XS202403080002");
    // A checkout's receivable carries the bill's number: the receivables
    // entered by hand count on their own.
    save("ysfx", "XS202403080002", "2024-03-08");
    EXPECT_EQ(take(Kind::YS), "YS202403080001");
    EXPECT_EQ(take(Kind::YF), "YF202403080001");
    // The next day starts again, whatever the day before reached.
    EXPECT_EQ(take(Kind::XS, QDate(2024, 3, 9)), "XS202403090001");
    EXPECT_EQ(take(Kind::XS), "XS202403080003");
}

// The measured fault: a payable paid to 0 is deleted, and the next payable of
// the day took its number again.
TEST_F(DocNumbersTest, ANumberIsNeverGivenToASecondDocument)
{
    EXPECT_EQ(take(Kind::YF), "YF202403080001");
    save("yffx", "YF202403080001", "2024-03-08");
    ASSERT_TRUE(c().exec(QStringLiteral("delete from yffx")));
    EXPECT_EQ(peek(Kind::YF), "YF202403080002");
    EXPECT_EQ(take(Kind::YF), "YF202403080002");
    // Nor one that a stored row already carries (rows of an older file, or
    // written by hand): it is passed over.
    save("xsglz", "XS202403080001", "2024-03-08");
    save("ysfx", "XS202403080002", "2024-03-08");
    EXPECT_EQ(take(Kind::XS), "XS202403080003");
}

TEST_F(DocNumbersTest, ZeroFillAndTheDailyLimit)
{
    const std::pair<int, const char *> cases[] = {
        {0, "0001"}, {1, "0002"}, {8, "0009"}, {9, "0010"}, {98, "0099"},
        {99, "0100"}, {999, "1000"}, {9998, "9999"},
    };
    for (const auto &[last, next] : cases)
        EXPECT_EQ(DocNumbers::nextCounter(last).value_or("none").toStdString(), next) << last;
    EXPECT_FALSE(DocNumbers::nextCounter(9999).has_value());

    setCounter("XS", 9998);
    EXPECT_EQ(take(Kind::XS), "XS202403089999");
    QString why;
    EXPECT_FALSE(DocNumbers::take(c(), Kind::XS, Day, &why).has_value());
    EXPECT_EQ(why, DocNumbers::LimitMessage);
    EXPECT_FALSE(DocNumbers::peek(c(), Kind::XS, Day, &why).has_value());
    EXPECT_EQ(why, DocNumbers::LimitMessage);
    // Counted numbers at the limit: nothing past it, even when passing over.
    setCounter("YF", 9998);
    save("yffx", "YF202403089999", "2024-03-08");
    EXPECT_EQ(take(Kind::YF), "LIMIT");
}

TEST_F(DocNumbersTest, AnUnsavedNumberGoesBackOnlyWhileItIsTheLast)
{
    const QString first = *DocNumbers::take(c(), Kind::XS, Day);
    EXPECT_TRUE(DocNumbers::giveBack(c(), first));
    EXPECT_EQ(take(Kind::XS), "XS202403080001");
    EXPECT_EQ(take(Kind::XS), "XS202403080002");
    // Another till took a later number: the earlier one stays used.
    EXPECT_FALSE(DocNumbers::giveBack(c(), QStringLiteral("XS202403080001")));
    // A saved number never goes back.
    save("xsglz", "XS202403080002", "2024-03-08");
    EXPECT_FALSE(DocNumbers::giveBack(c(), QStringLiteral("XS202403080002")));
    EXPECT_FALSE(DocNumbers::giveBack(c(), QStringLiteral("garbage")));
    EXPECT_EQ(take(Kind::XS), "XS202403080003");
}

// Two connections on the file stand for two tills: each number once.
TEST_F(DocNumbersTest, TwoConnectionsNeverHoldTheSameNumber)
{
    Connection other(db.path());
    ASSERT_TRUE(other.open());
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        Connection &on = i % 2 ? other : c();
        const auto n = DocNumbers::take(on, Kind::XS, Day);
        ASSERT_TRUE(n.has_value());
        EXPECT_TRUE(seen.insert(n->toStdString()).second) << n->toStdString();
    }
    EXPECT_EQ(*seen.rbegin(), "XS202403080020");
}

// A table that cannot be read is a database error, never the daily limit.
TEST_F(DocNumbersTest, ADatabaseErrorIsNotTheDailyLimit)
{
    ASSERT_TRUE(c().exec(QStringLiteral("alter table xsglz rename to xsglz_gone")));
    QString why;
    EXPECT_FALSE(DocNumbers::take(c(), Kind::XS, Day, &why).has_value());
    EXPECT_NE(why, DocNumbers::LimitMessage);
    EXPECT_TRUE(why.contains(QStringLiteral("xsglz"))) << why.toStdString();
}

} // namespace
