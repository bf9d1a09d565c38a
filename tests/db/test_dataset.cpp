#include "db/dataset.h"
#include "support/tempdb.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

std::string s(const QString &q) { return q.toStdString(); }

// A member table with a few rows, opened as the member list opens it.
struct Members : ::testing::Test
{
    TempDb db;
    Dataset q{db.connection(), QStringLiteral("kh")};

    void add(const QString &bm, const QString &mc, const char *ye)
    {
        q.append();
        q.set(QStringLiteral("bm"), bm);
        q.set(QStringLiteral("mc"), mc);
        q.set(QStringLiteral("ye"), QString::fromLatin1(ye));
        ASSERT_TRUE(q.post()) << s(q.lastError());
    }
    void openAll()
    {
        q.clearSql();
        q.addSql(QStringLiteral("select * from kh"));
        q.addSql(QStringLiteral("order by id"));
        ASSERT_TRUE(q.open()) << s(q.lastError());
    }
};

TEST_F(Members, AppendEditDeleteByIdAndReadBack)
{
    openAll();
    EXPECT_EQ(q.recordCount(), 1); // the default customer
    add(QStringLiteral("1001"), QStringLiteral("张三"), "100.5");
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.current(), 1);
    EXPECT_GT(q.id(), 1);
    // Defaults of the table come back after the append.
    EXPECT_EQ(s(q.text(QStringLiteral("zxf"))), "0");
    EXPECT_EQ(q.money(QStringLiteral("ye")), Money::parse(u"100.5"));

    ASSERT_TRUE(q.edit());
    q.set(QStringLiteral("ye"), Money::parse(u"12.3456"));
    ASSERT_TRUE(q.post());
    EXPECT_EQ(s(q.text(QStringLiteral("ye"))), "12.3456");

    openAll();
    ASSERT_TRUE(q.locate(QStringLiteral("bm"), QStringLiteral("1001")));
    EXPECT_EQ(q.money(QStringLiteral("ye")).raw(), 123456);
    ASSERT_TRUE(q.remove());
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(db.connection().scalar(QStringLiteral("select count(*) from kh"))->toInteger(), 1);
}

TEST_F(Members, TextThatIsNotANumberIsRefusedInANumberField)
{
    openAll();
    for (const char *bad : {"-", ".", "1.2.3", "abc", "99999999999999999"}) {
        q.append();
        q.set(QStringLiteral("bm"), QStringLiteral("X"));
        q.set(QStringLiteral("ye"), QString::fromLatin1(bad));
        EXPECT_FALSE(q.post()) << bad;
        EXPECT_FALSE(q.lastError().isEmpty());
        q.cancel();
    }
    EXPECT_EQ(db.connection().scalar(QStringLiteral("select count(*) from kh"))->toInteger(), 1);
}

TEST_F(Members, AwkwardTextIsStoredAndFoundExactly)
{
    openAll();
    const QString texts[] = {
        QStringLiteral("O'Brien"), QStringLiteral("100%"), QStringLiteral("a_b"), QStringLiteral("back\\slash"),
        QStringLiteral("\"; drop table kh; --"), QStringLiteral("长").repeated(500),
    };
    for (const QString &t : texts)
        add(t, t, "1");
    for (const QString &t : texts) {
        Dataset f(db.connection(), QStringLiteral("kh"));
        f.addSql(QStringLiteral("select * from kh where bm = :bm"));
        f.bind(QStringLiteral(":bm"), t);
        ASSERT_TRUE(f.open());
        ASSERT_EQ(f.recordCount(), 1) << s(t.left(20));
        EXPECT_EQ(f.text(QStringLiteral("mc")), t);
    }
    // "like" searches take "%" and "_" literally.
    const std::pair<QString, int> searches[] = {
        {QStringLiteral("%"), 1}, {QStringLiteral("_"), 1}, {QStringLiteral("\\"), 1},
        {QStringLiteral("'"), 1}, {QStringLiteral("长长"), 1}, {QString(), 7},
    };
    for (const auto &[text, expected] : searches) {
        Dataset f(db.connection(), QStringLiteral("kh"));
        f.addSql(QStringLiteral("select * from kh where mc like :p escape '\\'"));
        f.bind(QStringLiteral(":p"), containsPattern(text));
        ASSERT_TRUE(f.open()) << s(f.lastError());
        EXPECT_EQ(f.recordCount(), expected) << s(text);
    }
}

TEST_F(Members, NavigationAndEndFlags)
{
    add(QStringLiteral("1"), QStringLiteral("a"), "1");
    add(QStringLiteral("2"), QStringLiteral("b"), "2");
    openAll();
    ASSERT_EQ(q.recordCount(), 3);
    QStringList seen;
    for (q.first(); !q.eof(); q.next())
        seen << q.text(QStringLiteral("bm"));
    EXPECT_EQ(seen, QStringList({"0", "1", "2"}));
    q.last();
    EXPECT_EQ(s(q.text(QStringLiteral("bm"))), "2");
    q.prior();
    q.prior();
    EXPECT_FALSE(q.bof());
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.current(), 0);

    Dataset none(db.connection(), QStringLiteral("kh"));
    none.setSql(QStringLiteral("select * from kh where bm = 'nobody'"));
    ASSERT_TRUE(none.open());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.eof());
    EXPECT_EQ(none.current(), -1);
    EXPECT_FALSE(none.edit());
    EXPECT_FALSE(none.remove());
}

TEST_F(Members, SortsInMemoryByOneField)
{
    add(QStringLiteral("10"), QStringLiteral("b"), "5");
    add(QStringLiteral("9"), QStringLiteral("a"), "-20");
    add(QStringLiteral("11"), QStringLiteral("c"), "100");
    openAll();
    auto column = [&](const char *field) {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.text(QString::fromLatin1(field));
        return out;
    };
    q.sortBy(QStringLiteral("ye"), Qt::AscendingOrder);
    EXPECT_EQ(column("ye"), QStringList({"-20", "0", "5", "100"}));
    q.sortBy(QStringLiteral("ye"), Qt::DescendingOrder);
    EXPECT_EQ(column("ye"), QStringList({"100", "5", "0", "-20"}));
    q.sortBy(QStringLiteral("mc"), Qt::AscendingOrder);
    QStringList names = column("mc");
    names.removeAll(QStringLiteral("默认顾客"));
    EXPECT_EQ(names, QStringList({"a", "b", "c"}));
    EXPECT_EQ(q.sortField(), QStringLiteral("mc"));
}

TEST_F(Members, SortKeepsTheCurrentRecord)
{
    add(QStringLiteral("B"), QStringLiteral("b"), "5");
    add(QStringLiteral("A"), QStringLiteral("a"), "1");
    openAll();
    ASSERT_TRUE(q.locate(QStringLiteral("bm"), QStringLiteral("B")));
    q.sortBy(QStringLiteral("ye"), Qt::DescendingOrder);
    EXPECT_EQ(s(q.text(QStringLiteral("bm"))), "B");
}

TEST_F(Members, SignalsFollowChangesAndFreezeHoldsThem)
{
    openAll();
    QSignalSpy resets(&q, &Dataset::reset);
    QSignalSpy inserted(&q, &Dataset::rowInserted);
    QSignalSpy changed(&q, &Dataset::rowChanged);
    QSignalSpy removed(&q, &Dataset::rowRemoved);
    add(QStringLiteral("1"), QStringLiteral("a"), "1");
    EXPECT_EQ(inserted.count(), 1);
    q.edit();
    q.set(QStringLiteral("mc"), QStringLiteral("b"));
    q.post();
    EXPECT_EQ(changed.count(), 1);
    q.freeze();
    q.remove();
    q.first();
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(resets.count(), 0);
    q.thaw();
    EXPECT_EQ(resets.count(), 1);
    q.sortBy(QStringLiteral("bm"), Qt::AscendingOrder);
    EXPECT_EQ(resets.count(), 2);
    q.close();
    EXPECT_EQ(resets.count(), 3);
    EXPECT_FALSE(q.isOpen());
}

TEST_F(Members, SumsAreExactAndASumOverNoRowsIsEmpty)
{
    openAll();
    for (int i = 0; i < 10; ++i)
        add(QStringLiteral("c%1").arg(i), QStringLiteral("n"), "0.1");
    Dataset sum(db.connection(), QStringLiteral("kh"));
    sum.setSql(QStringLiteral("select sum(ye) as ye, count(*) as n from kh where bm like 'c%'"));
    ASSERT_TRUE(sum.open());
    EXPECT_EQ(sum.money(QStringLiteral("ye")), Money::fromInt(1));
    EXPECT_EQ(s(sum.text(QStringLiteral("n"))), "10");

    sum.setSql(QStringLiteral("select sum(ye) as ye from kh where bm = 'nobody'"));
    ASSERT_TRUE(sum.open());
    EXPECT_TRUE(sum.value(QStringLiteral("ye")).isNull());
    EXPECT_EQ(s(sum.text(QStringLiteral("ye"))), "");
    EXPECT_TRUE(sum.money(QStringLiteral("ye")).isZero());

    // A sum under a name of its own is declared as an amount.
    sum.setSql(QStringLiteral("select sum(ye) as total from kh"));
    sum.setExtraNumberColumns({QStringLiteral("total")});
    ASSERT_TRUE(sum.open());
    EXPECT_EQ(s(sum.text(QStringLiteral("total"))), "1");
}

TEST_F(Members, ExecRunsStatementsWithParameters)
{
    openAll();
    add(QStringLiteral("1"), QStringLiteral("a"), "10");
    Dataset u(db.connection(), QStringLiteral("kh"));
    u.addSql(QStringLiteral("update kh set ye = ye - :x"));
    u.addSql(QStringLiteral("where bm = :bm"));
    u.bind(QStringLiteral(":x"), Money::parse(u"2.55"));
    u.bind(QStringLiteral(":bm"), QStringLiteral("1"));
    ASSERT_TRUE(u.exec());
    EXPECT_EQ(db.connection().scalar(QStringLiteral("select ye from kh where bm = '1'"))->toMoney(),
              Money::parse(u"7.45"));
    EXPECT_EQ(u.sql(), QStringLiteral("update kh set ye = ye - :x\nwhere bm = :bm"));
}

TEST_F(Members, RefreshStaysOnTheCurrentRecord)
{
    add(QStringLiteral("1"), QStringLiteral("a"), "1");
    add(QStringLiteral("2"), QStringLiteral("b"), "2");
    openAll();
    ASSERT_TRUE(q.locate(QStringLiteral("bm"), QStringLiteral("2")));
    db.connection().exec(QStringLiteral("update kh set mc = 'changed' where bm = '2'"));
    ASSERT_TRUE(q.refresh());
    EXPECT_EQ(s(q.text(QStringLiteral("mc"))), "changed");
}

TEST_F(Members, StatementErrorsAreReported)
{
    q.setSql(QStringLiteral("select * from kh where"));
    EXPECT_FALSE(q.open());
    EXPECT_FALSE(q.lastError().isEmpty());
    EXPECT_FALSE(q.isOpen());
}

} // namespace

namespace {

TEST_F(Members, ParametersBoundBeforeTheStatementIsSetAreKept)
{
    add(QStringLiteral("1"), QStringLiteral("a"), "1");
    q.bind(QStringLiteral(":bm"), QStringLiteral("1"));
    q.clearSql();
    q.addSql(QStringLiteral("select * from kh where bm = :bm"));
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.recordCount(), 1);
    q.clearBindings();
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.recordCount(), 0); // an unbound parameter is null
}

} // namespace
