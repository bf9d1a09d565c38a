// The same statements mean the same on both engines: the file and the
// server (this program runs once on each).
#include "db/dataset.h"
#include "support/tempdb.h"

#include <gtest/gtest.h>

namespace {

std::string s(const QString &t)
{
    return t.toStdString();
}

class Dialect : public ::testing::Test
{
protected:
    qint64 addGoods(const QString &name, const char *price, const QString &remark = {})
    {
        Connection &c = db.connection();
        EXPECT_TRUE(c.exec(QStringLiteral("insert into sp (txm, ppgg, xj, bz) values (:txm, :ppgg, :xj, :bz)"),
                           {{":txm", name + QStringLiteral("-code")},
                            {":ppgg", name},
                            {":xj", Money::parse(QString::fromLatin1(price))},
                            {":bz", remark}}))
            << s(c.errorText());
        return c.lastInsertId();
    }

    QStringList names(const QString &sql, const Bindings &b = {})
    {
        Dataset q(db.connection(), QStringLiteral("sp"));
        EXPECT_TRUE(q.setStatement(sql, b) && q.open()) << s(q.lastError());
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.text(QStringLiteral("ppgg"));
        return out;
    }

    TempDb db;
};

TEST_F(Dialect, AnInsertTellsTheIdOfItsRow)
{
    const qint64 first = addGoods(QStringLiteral("甲"), "1");
    const qint64 second = addGoods(QStringLiteral("乙"), "2");
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(db.connection().scalar(QStringLiteral("select id from sp where ppgg = :n"), {{":n", QStringLiteral("乙")}})
                  ->toInteger(),
              second);
    // Inside a transaction as well, and the number of rows written.
    Transaction tx(db.connection());
    ASSERT_TRUE(tx.isActive());
    const qint64 third = addGoods(QStringLiteral("丙"), "3");
    EXPECT_GT(third, second);
    ASSERT_TRUE(db.connection().exec(QStringLiteral("update sp set bz = 'x' where id >= :id"), {{":id", second}}));
    EXPECT_EQ(db.connection().changes(), 2);
    ASSERT_TRUE(tx.commit());
}

TEST_F(Dialect, ContainsIgnoresTheCaseOfLatinLettersAndTakesEveryCharacterLiterally)
{
    for (const char *name : {"Shampoo 洗发水", "SHAMPOO", "护发素 50%", "a_b", "axb", "C:\\path"})
        addGoods(QString::fromUtf8(name), "1");
    struct Case
    {
        const char *typed;
        QStringList found;
    };
    const Case cases[] = {
        {"shampoo", {"SHAMPOO", "Shampoo 洗发水"}},
        {"洗发", {"Shampoo 洗发水"}},
        {"%", {"护发素 50%"}},
        {"_", {"a_b"}},
        {"\\", {"C:\\path"}},
        {"nothing", {}},
    };
    const QString sql = QStringLiteral("select ppgg from sp where ppgg like :p escape '\\' order by ppgg");
    for (const Case &c : cases)
        EXPECT_EQ(names(sql, {{":p", containsPattern(QString::fromUtf8(c.typed))}}), c.found) << c.typed;
}

TEST_F(Dialect, AmountsStayExactThroughSumsAndAverages)
{
    addGoods(QStringLiteral("a"), "1.10");
    addGoods(QStringLiteral("b"), "2.20");
    addGoods(QStringLiteral("c"), "3.35");
    Connection &c = db.connection();
    // A table's amount column is an amount by itself; an expression by name.
    EXPECT_EQ(c.scalar(QStringLiteral("select xj from sp where ppgg = 'c'"))->toMoney(), Money::parse(u"3.35"));
    EXPECT_TRUE(c.scalar(QStringLiteral("select xj from sp where ppgg = 'c'"))->isMoney());
    const auto sum = c.scalar(QStringLiteral("select sum(xj) as s from sp"), {}, {QStringLiteral("s")});
    ASSERT_TRUE(sum && sum->isMoney());
    EXPECT_EQ(sum->toMoney(), Money::parse(u"6.65"));
    // 6.65 / 3 = 2.21666…: to the nearest ten-thousandth.
    const auto avg = c.scalar(QStringLiteral("select avg(xj) as a from sp"), {}, {QStringLiteral("a")});
    ASSERT_TRUE(avg && avg->isMoney());
    EXPECT_EQ(avg->toMoney(), Money::parse(u"2.2167"));
    // A sum over no rows is empty, and a count a whole number.
    EXPECT_TRUE(c.scalar(QStringLiteral("select sum(xj) as s from sp where ppgg = 'none'"), {}, {QStringLiteral("s")})
                    ->isNull());
    const auto count = c.scalar(QStringLiteral("select count(*) from sp"));
    ASSERT_TRUE(count && count->isInteger());
    EXPECT_EQ(count->toInteger(), 3);
    // Amounts multiplied are scaled back explicitly.
    EXPECT_EQ(c.scalar(QStringLiteral("select xj * 20000 / 10000 as d from sp where ppgg = 'c'"), {}, {"d"})->toMoney(),
              Money::parse(u"6.70"));
}

TEST_F(Dialect, TextsSortByTheirBytes)
{
    for (const char *name : {"洗发水", "护发素", "a", "B", "烫发", "10", "9"})
        addGoods(QString::fromUtf8(name), "1");
    // Digits, capitals, small letters, then Chinese by its UTF-8 bytes
    // (护 E6 8A A4, 洗 E6 B4 97, 烫 E7 83 AB).
    EXPECT_EQ(names(QStringLiteral("select ppgg from sp order by ppgg")),
              (QStringList{"10", "9", "B", "a", "护发素", "洗发水", "烫发"}));
}

TEST_F(Dialect, EmptyAndMissingTexts)
{
    addGoods(QStringLiteral("a"), "1", QString());
    addGoods(QStringLiteral("b"), "1", QStringLiteral("备注"));
    Connection &c = db.connection();
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from sp where bz = ''"))->toInteger(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from sp where bz = :bz"), {{":bz", QString()}})->toInteger(), 1);
    // A text column never holds a missing value: writing one is refused.
    EXPECT_FALSE(c.exec(QStringLiteral("update sp set bz = :bz where ppgg = 'a'"), {{":bz", SqlValue()}}));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from sp where bz = ''"))->toInteger(), 1);
    // A missing value bound into an expression stays missing.
    EXPECT_EQ(s(c.scalar(QStringLiteral("select coalesce(max(bz), '无') as m from sp where ppgg = :p"),
                         {{":p", QStringLiteral("none")}})
                    ->toText()),
              "无");
}

} // namespace
