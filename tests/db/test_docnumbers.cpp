#include "db/docnumbers.h"
#include "support/tempdb.h"

#include <gtest/gtest.h>

using DocNumbers::Kind;

namespace {

const QDate Day(2024, 3, 8);

struct DocNumbersTest : ::testing::Test
{
    TempDb db;
    void save(const char *table, const char *dh, const char *kdrq)
    {
        ASSERT_TRUE(db.connection().exec(QStringLiteral("insert into %1 (dh, kdrq) values (:dh, :k)").arg(QString::fromLatin1(table)),
                                         {{":dh", QString::fromLatin1(dh)}, {":k", QString::fromLatin1(kdrq)}}));
    }
    std::string issue(Kind k) { return DocNumbers::issue(db.connection(), k, Day).value_or("LIMIT").toStdString(); }
};

TEST_F(DocNumbersTest, FirstOfTheDayIsOneEvenWithEarlierDays)
{
    EXPECT_EQ(issue(Kind::XS), "XS202403080001");
    save("xsglz", "XS202403070009", "2024-03-07");
    save("yffx", "YF202403070003", "2024-03-07");
    EXPECT_EQ(issue(Kind::XS), "XS202403080001");
    EXPECT_EQ(issue(Kind::YF), "YF202403080001");
    EXPECT_EQ(issue(Kind::YS), "YS202403080001");
}

TEST_F(DocNumbersTest, IssueContinuesFromTheGreatestNumberOfTheDay)
{
    save("xsglz", "XS202403080002", "2024-03-08");
    save("xsglz", "XS202403080009", "2024-03-08");
    save("xsglz", "XS202403080005", "2024-03-08");
    EXPECT_EQ(issue(Kind::XS), "XS202403080010");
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

    save("xsglz", "XS202403089999", "2024-03-08");
    EXPECT_EQ(issue(Kind::XS), "LIMIT");
    QString why;
    EXPECT_FALSE(DocNumbers::issue(db.connection(), Kind::XS, Day, &why).has_value());
    EXPECT_EQ(why, DocNumbers::LimitMessage);
    EXPECT_FALSE(DocNumbers::advance(QStringLiteral("XS202403089999"), Kind::XS, Day).has_value());
    EXPECT_EQ(DocNumbers::advance(QStringLiteral("XS202403089998"), Kind::XS, Day).value_or("").toStdString(),
              "XS202403089999");
}

TEST_F(DocNumbersTest, AdvanceAcrossMidnightKeepsCountingIssueStartsAfresh)
{
    save("xsglz", "XS202403080042", "2024-03-08");
    EXPECT_EQ(DocNumbers::advance(QStringLiteral("XS202403080042"), Kind::XS, QDate(2024, 3, 9)).value_or("").toStdString(),
              "XS202403090043");
    EXPECT_EQ(DocNumbers::issue(db.connection(), Kind::XS, QDate(2024, 3, 9)).value_or("").toStdString(),
              "XS202403090001");
}

TEST_F(DocNumbersTest, DeletingTheLastNumberFreesIt)
{
    save("yffx", "YF202403080001", "2024-03-08");
    save("yffx", "YF202403080002", "2024-03-08");
    EXPECT_EQ(issue(Kind::YF), "YF202403080003");
    ASSERT_TRUE(db.connection().exec(QStringLiteral("delete from yffx where dh = 'YF202403080002'")));
    EXPECT_EQ(issue(Kind::YF), "YF202403080002");
}

TEST_F(DocNumbersTest, ReceivablesContinueAfterCheckoutRowsOfTheDay)
{
    // Checkout writes the bill's "XS" number into the receivables.
    save("ysfx", "XS202403080007", "2024-03-08");
    EXPECT_EQ(issue(Kind::YS), "YS202403080008");
    save("ysfx", "YS202403080008", "2024-03-08");
    save("ysfx", "XS202403080012", "2024-03-08");
    // "YS" sorts after "XS": the last "YS" number leads.
    EXPECT_EQ(issue(Kind::YS), "YS202403080009");
}

TEST_F(DocNumbersTest, NumbersAlteredByHandArePassedOver)
{
    save("xsglz", "XS202403080003", "2024-03-08");
    save("xsglz", "XS2024030800AB", "2024-03-08");
    save("xsglz", "XSX", "2024-03-08");
    EXPECT_EQ(issue(Kind::XS), "XS202403080004");
    EXPECT_EQ(DocNumbers::advance(QStringLiteral("garbage"), Kind::XS, Day).value_or("").toStdString(),
              "XS202403080001");
}

// A table that cannot be read is a database error, never the daily limit.
TEST_F(DocNumbersTest, ADatabaseErrorIsNotTheDailyLimit)
{
    ASSERT_TRUE(db.connection().exec(QStringLiteral("alter table xsglz rename to xsglz_gone")));
    QString why;
    EXPECT_FALSE(DocNumbers::issue(db.connection(), Kind::XS, Day, &why).has_value());
    EXPECT_NE(why, DocNumbers::LimitMessage);
    EXPECT_TRUE(why.contains(QStringLiteral("xsglz"))) << why.toStdString();
}

} // namespace
