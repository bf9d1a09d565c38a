/*
 * Tests Dataset, the row set a list opens over one table. It covers append, edit, post and remove
 * with read-back, refusal of text that is no number, awkward text bound and found exactly,
 * navigation and end flags, in-memory sort, and signals held by freeze(). It also covers exact
 * sums, which columns are amounts, statement mistakes refused before anything runs, and edits
 * refused when the row changed meanwhile. The Members fixture gives each test a fresh TempDb whose
 * kh holds one default customer, plus a dataset q on kh. add() appends and posts one member, and
 * openAll() reads every member ordered by id.
 */
#include "db/dataset.h"
#include "support/tempdb.h"
#include "support/testengine.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Converts a QString for gtest comparisons and failure messages.
std::string s(const QString &q) { return q.toStdString(); }

// A member table with a few rows, opened as the member list opens it.
struct Members : ::testing::Test
{
    TempDb db;
    // Named for kh, so its appends, edits and removes write to that table.
    Dataset q{db.connection(), QStringLiteral("kh")};

    // The balance is set as text and parsed as an amount on post(). A failed post fails the test
    // at once, and the new row becomes current.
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
        // Given as two parts; ExecRunsStatementsWithParameters shows they are joined with a
        // newline.
        q.setStatement({QStringLiteral("select * from kh"),
                        QStringLiteral("order by id")});
        ASSERT_TRUE(q.open()) << s(q.lastError());
    }
};

TEST_F(Members, AppendEditDeleteByIdAndReadBack)
{
    openAll();
    // Only the default customer at first; after the append, the new row is current at index 1.
    EXPECT_EQ(q.recordCount(), 1); // the default customer
    add(QStringLiteral("1001"), QStringLiteral("张三"), "100.5");
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.current(), 1);
    EXPECT_GT(q.id(), 1);
    // Defaults of the table come back after the append.
    EXPECT_EQ(s(q.text(QStringLiteral("zxf"))), "0");
    EXPECT_EQ(q.money(QStringLiteral("ye")), Money::parse(u"100.5"));

    ASSERT_TRUE(q.edit());
    // 12.3456 keeps all four decimals. After reopening, its raw value is 123456, so amounts are
    // held as integers scaled by 10000.
    q.set(QStringLiteral("ye"), Money::parse(u"12.3456"));
    ASSERT_TRUE(q.post());
    EXPECT_EQ(s(q.text(QStringLiteral("ye"))), "12.3456");

    // Reopened so the values come from the file and not from memory.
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
    // A lone sign, a lone point, two points, letters, and 17 nines. The last one, scaled by 10000,
    // is about 1e21 and exceeds a 64-bit integer. Each post fails, cancel() drops the append, and
    // kh keeps its one row.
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
    // Quote, percent, underscore, backslash, SQL-like text and 500 Chinese characters. Each is
    // stored as both card and name and found again through a bound equality.
    const QString texts[] = {
        QStringLiteral("O'Brien"), QStringLiteral("100%"), QStringLiteral("a_b"), QStringLiteral("back\\slash"),
        QStringLiteral("\"; drop table kh; --"), QStringLiteral("长").repeated(500),
    };
    for (const QString &t : texts)
        add(t, t, "1");
    for (const QString &t : texts) {
        Dataset f(db.connection(), QStringLiteral("kh"));
        f.setStatement(QStringLiteral("select * from kh where bm = :bm"), {{QStringLiteral(":bm"), t}});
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
        f.setStatement(QStringLiteral("select * from kh where mc like :p escape '\\'"),
                       {{QStringLiteral(":p"), containsPattern(text)}});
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
    // From first() to eof() the rows are the default customer's card "0", then "1" and "2".
    for (q.first(); !q.eof(); q.next())
        seen << q.text(QStringLiteral("bm"));
    EXPECT_EQ(seen, QStringList({"0", "1", "2"}));
    q.last();
    EXPECT_EQ(s(q.text(QStringLiteral("bm"))), "2");
    // From the last row (index 2), two prior() calls reach row 0 without bof. A third one sets bof
    // and stays on row 0.
    q.prior();
    q.prior();
    EXPECT_FALSE(q.bof());
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.current(), 0);

    // An empty result is at eof at once, with current -1, and refuses both edit and remove.
    Dataset none(db.connection(), QStringLiteral("kh"));
    none.setStatement(QStringLiteral("select * from kh where bm = 'nobody'"));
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
    // Sorted as numbers, not text: -20, 0, 5, 100, where text order would put "100" before "5".
    // The 0 is the default customer's balance.
    q.sortBy(QStringLiteral("ye"), Qt::AscendingOrder);
    EXPECT_EQ(column("ye"), QStringList({"-20", "0", "5", "100"}));
    q.sortBy(QStringLiteral("ye"), Qt::DescendingOrder);
    EXPECT_EQ(column("ye"), QStringList({"100", "5", "0", "-20"}));
    q.sortBy(QStringLiteral("mc"), Qt::AscendingOrder);
    QStringList names = column("mc");
    // The default customer is dropped because where its Chinese name falls among a, b and c is not
    // what this checks.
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
    // B (balance 5) moves from row 1 to row 0 in descending order, and it stays the current
    // record.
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
    // The append emits rowInserted once and the edit's post emits rowChanged once.
    add(QStringLiteral("1"), QStringLiteral("a"), "1");
    EXPECT_EQ(inserted.count(), 1);
    q.edit();
    q.set(QStringLiteral("mc"), QStringLiteral("b"));
    q.post();
    EXPECT_EQ(changed.count(), 1);
    // While frozen, the remove and the move emit nothing; thaw() emits a single reset instead.
    // After it, sortBy() and close() each emit one reset.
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
    // Ten times 0.1 sums to exactly 1, since amounts are scaled integers.
    for (int i = 0; i < 10; ++i)
        add(QStringLiteral("c%1").arg(i), QStringLiteral("n"), "0.1");
    Dataset sum(db.connection(), QStringLiteral("kh"));
    // The third argument declares ye as an amount column of this statement.
    sum.setStatement(QStringLiteral("select sum(ye) as ye, count(*) as n from kh where bm like 'c%'"), {},
                     {QStringLiteral("ye")});
    ASSERT_TRUE(sum.open());
    EXPECT_EQ(sum.money(QStringLiteral("ye")), Money::fromInt(1));
    EXPECT_EQ(s(sum.text(QStringLiteral("n"))), "10");

    // A sum over no rows is null: empty text and a zero amount.
    sum.setStatement(QStringLiteral("select sum(ye) as ye from kh where bm = 'nobody'"), {}, {QStringLiteral("ye")});
    ASSERT_TRUE(sum.open());
    EXPECT_TRUE(sum.value(QStringLiteral("ye")).isNull());
    EXPECT_EQ(s(sum.text(QStringLiteral("ye"))), "");
    EXPECT_TRUE(sum.money(QStringLiteral("ye")).isZero());

    // A sum under a name of its own is declared as an amount.
    sum.setStatement(QStringLiteral("select sum(ye) as total from kh"), {}, {QStringLiteral("total")});
    ASSERT_TRUE(sum.open());
    EXPECT_EQ(s(sum.text(QStringLiteral("total"))), "1");
}

// Only schema columns and the columns a statement declares are amounts: a
// count under the name of an amount column is still a count.
TEST_F(Members, NumberColumnsAreKnownPerStatement)
{
    for (int i = 0; i < 4; ++i)
        add(QStringLiteral("c%1").arg(i), QStringLiteral("n"), "2.5");
    struct Case
    {
        const char *sql;
        QStringList numbers;
        const char *text; // of the first column
        bool isMoney;
    };
    // Counts under names such as je or kcsl stay counts ("4", "3"). Sums declared as ye are
    // amounts, whatever the case of the alias; 4 times 2.5 is "10". The plain schema column ye is
    // an amount undeclared. scalar() must give the same text.
    const Case cases[] = {
        {"select count(*) as sl from kh where bm like 'c%'", {}, "4", false},
        {"select count(*) as je from kh where bm like 'c%'", {}, "4", false},
        {"select sum(ye) as ye from kh where bm like 'c%'", {"ye"}, "10", true},
        {"select sum(ye) as YE from kh where bm like 'c%'", {"ye"}, "10", true},
        {"select ye from kh where bm = 'c0'", {}, "2.5", true},
        {"select max(id) - max(id) + 3 as kcsl from kh", {}, "3", false},
    };
    for (const Case &c : cases) {
        Dataset d(db.connection(), QStringLiteral("kh"));
        ASSERT_TRUE(d.setStatement(QString::fromUtf8(c.sql), {}, c.numbers)) << c.sql;
        ASSERT_TRUE(d.open()) << c.sql << s(d.lastError());
        EXPECT_EQ(s(d.valueAt(0, 0).toText()), c.text) << c.sql;
        EXPECT_EQ(d.valueAt(0, 0).isMoney(), c.isMoney) << c.sql;
        const auto scalar = db.connection().scalar(QString::fromUtf8(c.sql), {}, c.numbers);
        ASSERT_TRUE(scalar.has_value()) << c.sql;
        EXPECT_EQ(s(scalar->toText()), c.text) << c.sql;
    }
}

TEST_F(Members, ExecRunsStatementsWithParameters)
{
    openAll();
    add(QStringLiteral("1"), QStringLiteral("a"), "10");
    Dataset u(db.connection(), QStringLiteral("kh"));
    u.setStatement({QStringLiteral("update kh set ye = ye - :x"), QStringLiteral("where bm = :bm")},
                   {{QStringLiteral(":x"), Money::parse(u"2.55")}, {QStringLiteral("bm"), QStringLiteral("1")}});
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
    // Changed behind the dataset's back. refresh() reads it again and stays on the row with card
    // "2".
    db.connection().exec(QStringLiteral("update kh set mc = 'changed' where bm = '2'"));
    ASSERT_TRUE(q.refresh());
    EXPECT_EQ(s(q.text(QStringLiteral("mc"))), "changed");
}

TEST_F(Members, StatementErrorsAreReported)
{
    // An incomplete where clause: open() fails and the dataset stays closed.
    q.setStatement(QStringLiteral("select * from kh where"));
    EXPECT_FALSE(q.open());
    EXPECT_FALSE(q.lastError().isEmpty());
    EXPECT_FALSE(q.isOpen());
}

} // namespace

namespace {

// Mistakes in a statement or its bindings are refused where the statement is
// prepared: by setStatement() on an open connection, by open() and exec(),
// and by the connection's own exec() and scalar(). Nothing runs.
TEST_F(Members, StatementMistakesAreRefusedAndNothingRuns)
{
    add(QStringLiteral("1"), QStringLiteral("a"), "1");
    add(QStringLiteral("2"), QStringLiteral("b"), "2");
    struct Case
    {
        const char *what;
        const char *sql;
        Bindings bindings;
        const char *errorHolds;
    };
    // A misspelt or colonless extra name is reported under its colon form, and an unbound
    // parameter by name. "?" is refused, and two statements are refused naming the second. The
    // empty text expects only "", so its error only needs to exist.
    const Case cases[] = {
        {"misspelt name", "delete from kh where mc = :name", {{":nmae", "a"}}, ":nmae"},
        {"name without colon", "delete from kh where mc = :name", {{"nmae", "a"}}, ":nmae"},
        {"unbound parameter", "delete from kh where mc = :name and bm = :bm", {{":name", "a"}}, ":bm"},
        {"unnamed parameter", "delete from kh where mc = ?", {}, "?"},
        {"two statements", "delete from kh where bm = '1'; delete from kh where bm = '2'", {}, "delete from kh where bm = '2'"},
        {"two statements, bound", "delete from kh where bm = :a; delete from kh where bm = :b", {{":a", "1"}, {":b", "2"}},
         "delete"},
        {"empty statement", "  ", {}, ""},
    };
    const auto members = [&] { return db.connection().scalar(QStringLiteral("select count(*) from kh"))->toInteger(); };
    const qint64 before = members();
    // For each case, setStatement, exec and open on the dataset and exec and scalar on the
    // connection all fail. The member count never changes, so no delete ran.
    for (const Case &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        Dataset d(db.connection(), QStringLiteral("kh"));
        EXPECT_FALSE(d.setStatement(sql, c.bindings)) << c.what;
        EXPECT_TRUE(d.lastError().contains(QString::fromUtf8(c.errorHolds))) << c.what << ": " << s(d.lastError());
        EXPECT_FALSE(d.exec()) << c.what;
        EXPECT_TRUE(d.lastError().contains(QString::fromUtf8(c.errorHolds))) << c.what << ": " << s(d.lastError());
        EXPECT_FALSE(d.open()) << c.what;
        EXPECT_FALSE(db.connection().exec(sql, c.bindings)) << c.what;
        EXPECT_FALSE(db.connection().scalar(sql, c.bindings).has_value()) << c.what;
        EXPECT_EQ(members(), before) << c.what;
    }
    // The same statements, correctly bound, run; a trailing ";" or comment is
    // no second statement.
    EXPECT_TRUE(db.connection().exec(QStringLiteral("delete from kh where mc = :name ; -- the first"),
                                     {{QStringLiteral("name"), QStringLiteral("a")}}));
    EXPECT_EQ(members(), before - 1);
}

// A statement set while the connection is closed is checked when it runs.
TEST_F(Members, StatementMistakesAreFoundAfterTheConnectionReopens)
{
    // With the connection closed nothing can be prepared yet, so the wrong name is found when
    // open() reopens it.
    db.connection().close();
    Dataset d(db.connection(), QStringLiteral("kh"));
    d.setStatement(QStringLiteral("select * from kh where bm = :bm"), {{QStringLiteral(":nmae"), QStringLiteral("1")}});
    EXPECT_FALSE(d.open());
    EXPECT_TRUE(d.lastError().contains(QStringLiteral(":nmae"))) << s(d.lastError());
}

TEST_F(Members, ANewStatementDropsTheBindingsOfTheOneBefore)
{
    add(QStringLiteral("1"), QStringLiteral("a"), "1");
    ASSERT_TRUE(q.setStatement(QStringLiteral("select * from kh where bm = :bm"), {{QStringLiteral(":bm"), QStringLiteral("1")}}));
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.recordCount(), 1);
    // The same text again without bindings: the parameter is unbound now.
    EXPECT_FALSE(q.setStatement(QStringLiteral("select * from kh where bm = :bm")));
    EXPECT_FALSE(q.open());
    EXPECT_TRUE(q.bindings().empty());
    // A statement without parameters runs with none.
    ASSERT_TRUE(q.setStatement(QStringLiteral("select * from kh order by id")));
    ASSERT_TRUE(q.open()) << s(q.lastError());
    // The default customer and the member added above.
    EXPECT_EQ(q.recordCount(), 2);
}

// A document or card number holding a quote, "%" or 200 characters finds
// only itself, through the dataset and through the connection.
TEST_F(Members, AwkwardKeysFindOnlyThemselves)
{
    // A quote, "%", "_", an injection-like text, and 200 and 199 nines. The last pair would
    // collide if keys were cut short or matched by prefix.
    const QString keys[] = {
        QStringLiteral("XS2024'0001"), QStringLiteral("XS%"), QStringLiteral("%"), QStringLiteral("_"),
        QStringLiteral("' or '1'='1"), QStringLiteral("9").repeated(200), QStringLiteral("9").repeated(199),
    };
    for (const QString &k : keys) {
        ASSERT_TRUE(db.connection().exec(QStringLiteral("insert into xsglz (dh, hybm) values (:dh, :bm)"),
                                         {{QStringLiteral(":dh"), k}, {QStringLiteral(":bm"), k}}));
        add(k, QStringLiteral("m"), "1");
    }
    for (const QString &k : keys) {
        Dataset bill(db.connection(), QStringLiteral("xsglz"));
        ASSERT_TRUE(bill.setStatement(QStringLiteral("select * from xsglz where dh = :dh"), {{QStringLiteral(":dh"), k}}));
        ASSERT_TRUE(bill.open()) << s(bill.lastError());
        ASSERT_EQ(bill.recordCount(), 1) << s(k.left(20));
        EXPECT_EQ(bill.text(QStringLiteral("dh")), k);
        EXPECT_EQ(db.connection().scalar(QStringLiteral("select count(*) from kh where bm = :bm"), {{QStringLiteral(":bm"), k}})
                      ->toInteger(),
                  1)
            << s(k.left(20));
    }
}

// An edit is written to the row it began on. Moving away posts it first, so
// the grid and the file agree; a post that writes nothing is false.
TEST_F(Members, MovingWhileEditingPostsTheEditedRowFirst)
{
    add(QStringLiteral("1"), QStringLiteral("a"), "1");
    add(QStringLiteral("2"), QStringLiteral("b"), "2");
    add(QStringLiteral("3"), QStringLiteral("c"), "3");
    const auto nameInFile = [&](const char *bm) {
        return db.connection().scalar(QStringLiteral("select mc from kh where bm = :bm"), {{":bm", QString::fromLatin1(bm)}})
            ->toText();
    };
    // Each move is tried with an edit open on card "1" and must post that edit before moving.
    // sortBy() and append() count as moves too.
    const std::function<bool(Dataset &)> moves[] = {
        [](Dataset &d) { return d.moveTo(3); },
        [](Dataset &d) { return d.next(); },
        [](Dataset &d) { return d.prior(); },
        [](Dataset &d) { return d.first(); },
        [](Dataset &d) { return d.last(); },
        [](Dataset &d) { return d.locate(QStringLiteral("bm"), QStringLiteral("3")); },
        [](Dataset &d) { return d.sortBy(QStringLiteral("bm"), Qt::DescendingOrder); },
        [](Dataset &d) { return d.append(); },
    };
    int n = 0;
    for (const auto &move : moves) {
        openAll();
        ASSERT_TRUE(q.locate(QStringLiteral("bm"), QStringLiteral("1")));
        const QString name = QStringLiteral("edited%1").arg(++n);
        ASSERT_TRUE(q.edit());
        q.set(QStringLiteral("mc"), name);
        ASSERT_TRUE(move(q)) << n << s(q.lastError());
        // cancel() drops whatever the move opened, such as the appended row; the edit itself is
        // already posted.
        q.cancel();
        EXPECT_EQ(q.state(), Dataset::State::Browse);
        // The name went to the row the edit began on, and row "3", which several moves land on, is
        // untouched.
        EXPECT_EQ(nameInFile("1"), name) << n;
        EXPECT_EQ(nameInFile("3"), QStringLiteral("c")) << n;
        // The grid shows the edited row changed and no other.
        bool shown = false;
        for (int r = 0; r < q.recordCount(); ++r) {
            const QString bm = q.valueAt(r, q.columnIndex(QStringLiteral("bm"))).toText();
            const QString mc = q.valueAt(r, q.columnIndex(QStringLiteral("mc"))).toText();
            EXPECT_EQ(mc == name, bm == QStringLiteral("1")) << n << " row " << r;
            shown = shown || mc == name;
        }
        EXPECT_TRUE(shown) << n;
    }

    // A post that fails keeps the edit open and the current row where it was.
    openAll();
    ASSERT_TRUE(q.locate(QStringLiteral("bm"), QStringLiteral("1")));
    const int row = q.current();
    ASSERT_TRUE(q.edit());
    // A balance that is no number makes the post fail. Both moves are then refused, the row and
    // Edit state stay, and after cancel() the file keeps the last posted name (move 8).
    q.set(QStringLiteral("ye"), QStringLiteral("not a number"));
    EXPECT_FALSE(q.moveTo(3));
    EXPECT_FALSE(q.next());
    EXPECT_EQ(q.current(), row);
    EXPECT_EQ(q.state(), Dataset::State::Edit);
    EXPECT_FALSE(q.lastError().isEmpty());
    q.cancel();
    EXPECT_TRUE(q.moveTo(3));
    EXPECT_EQ(nameInFile("1"), QStringLiteral("edited%1").arg(n));
}

TEST_F(Members, PostIsFalseWhenNothingWasWritten)
{
    add(QStringLiteral("1"), QStringLiteral("a"), "1");
    // No current row to edit, then post().
    Dataset none(db.connection(), QStringLiteral("kh"));
    ASSERT_TRUE(none.setStatement(QStringLiteral("select * from kh where bm = 'nobody'")));
    ASSERT_TRUE(none.open());
    EXPECT_FALSE(none.edit());
    EXPECT_FALSE(none.post());
    EXPECT_FALSE(none.lastError().isEmpty());
    // post() with no edit open.
    openAll();
    // No edit is open, so there is nothing to post.
    EXPECT_FALSE(q.post());
    // The row was deleted behind the dataset's back: the update changes nothing.
    ASSERT_TRUE(q.locate(QStringLiteral("bm"), QStringLiteral("1")));
    // With the row deleted elsewhere, the update touches no row: post() is false and no "ghost"
    // row appears.
    ASSERT_TRUE(db.connection().exec(QStringLiteral("delete from kh where bm = '1'")));
    ASSERT_TRUE(q.edit());
    q.set(QStringLiteral("mc"), QStringLiteral("ghost"));
    EXPECT_FALSE(q.post());
    EXPECT_FALSE(q.lastError().isEmpty());
    EXPECT_EQ(db.connection().scalar(QStringLiteral("select count(*) from kh where mc = 'ghost'"))->toInteger(), 0);
}

// The list read a member; another window changed it before the edit was
// posted. The edit is refused whole and said as a conflict, not as a fault
// of the database; a column the list does not show may change meanwhile.
TEST_F(Members, AnEditWritesOnlyWhatChangedAndNeverOverARowChangedMeanwhile)
{
    add(QStringLiteral("1"), QStringLiteral("a"), "10");
    Connection &c = db.connection();
    const auto inFile = [&] {
        return c.scalar(QStringLiteral("select mc || '|' || ye || '|' || lxdh from kh where bm = '1'"))->toText();
    };
    Dataset list(c, QStringLiteral("kh"));
    // The list reads only id, bm, mc and ye.
    ASSERT_TRUE(list.setStatement(QStringLiteral("select id, bm, mc, ye from kh order by id")));
    ASSERT_TRUE(list.open());
    ASSERT_TRUE(list.locate(QStringLiteral("bm"), QStringLiteral("1")));
    // A raw 50000 is 5, so the balance goes from 10 to 15 after the list read it.
    ASSERT_TRUE(c.exec(QStringLiteral("update kh set ye = ye + 50000 where bm = '1'")));
    const QString topped = inFile();

    ASSERT_TRUE(list.edit());
    list.set(QStringLiteral("mc"), QStringLiteral("改名"));
    // Editing only the name is still refused because ye differs from what was read. It is a
    // conflict with the fixed message, no transaction stays open, and the file is unchanged.
    EXPECT_FALSE(list.post());
    EXPECT_TRUE(list.lastErrorIsConflict());
    EXPECT_EQ(list.lastError(), Dataset::ConflictMessage);
    EXPECT_EQ(s(Dataset::ConflictMessage), "此记录已被修改，请重新查询后再改！");
    EXPECT_EQ(list.state(), Dataset::State::Edit);
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(inFile(), topped);
    // A move posts first: refused as well, the row stays current.
    const int row = list.current();
    EXPECT_FALSE(list.first());
    EXPECT_EQ(list.current(), row);
    list.cancel();

    // Read again, with a column the list does not show changed meanwhile:
    // the edit goes through and writes only the field that differs (the
    // balance set to what was read is not written, so the trigger that
    // refuses any write of `ye` stays silent).
    ASSERT_TRUE(list.refresh());
    // lxdh is not among the list's columns, so changing it raises no conflict.
    ASSERT_TRUE(c.exec(QStringLiteral("update kh set lxdh = '138' where bm = '1'")));
    // A server engine needs a plpgsql function; the file engine uses raise(abort). Either way, any
    // update of ye fails.
    if (TestEngine::server()) {
        ASSERT_TRUE(c.exec(QStringLiteral("create function no_ye() returns trigger language plpgsql as "
                                          "$$ begin raise exception 'ye written'; end $$")));
        ASSERT_TRUE(c.exec(QStringLiteral("create trigger no_ye before update of ye on kh for each row "
                                          "execute function no_ye()")));
    } else {
        ASSERT_TRUE(c.exec(QStringLiteral("create trigger no_ye before update of ye on kh "
                                          "begin select raise(abort, 'ye written'); end")));
    }
    ASSERT_TRUE(list.edit());
    list.set(QStringLiteral("mc"), QStringLiteral("改名"));
    // 15 equals what refresh() read, so ye is not written and the trigger stays silent.
    list.set(QStringLiteral("ye"), Money::parse(u"15"));
    ASSERT_TRUE(list.post()) << s(list.lastError());
    EXPECT_EQ(s(inFile()), "改名|150000|138"); // amounts stored scaled by 10000
    EXPECT_EQ(s(list.text(QStringLiteral("mc"))), "改名");

    // A changed balance reaches the trigger: a failure of the database, not
    // a conflict.
    ASSERT_TRUE(list.edit());
    // 16 differs, so ye is written and the trigger refuses it. That is a failure carrying the
    // trigger's text, not a conflict, and no transaction stays open.
    list.set(QStringLiteral("ye"), Money::parse(u"16"));
    EXPECT_FALSE(list.post());
    EXPECT_FALSE(list.lastErrorIsConflict());
    EXPECT_TRUE(list.lastError().contains(QStringLiteral("ye written"))) << s(list.lastError());
    EXPECT_FALSE(c.inTransaction());
    list.cancel();
}

// Misuse of a dataset: setting a field while no edit is open, reading a
// field the statement does not return, and writing rows through a statement
// on another table.
TEST_F(Members, MisuseIsCaught)
{
    openAll();
    // Named for kh but reading dj, and below a subquery over kh: neither may write rows.
    Dataset levels(db.connection(), QStringLiteral("kh"));
    ASSERT_TRUE(levels.setStatement(QStringLiteral("select * from dj")));
    ASSERT_TRUE(levels.open());
    Dataset nested(db.connection(), QStringLiteral("kh"));
    ASSERT_TRUE(nested.setStatement(QStringLiteral("select * from (select * from kh) x")));
    ASSERT_TRUE(nested.open());
    // Statements on the dataset's own table are fine, aliased or joined.
    Dataset joined(db.connection(), QStringLiteral("kh"));
    // An alias and a join on kh are fine, and the edit may open.
    ASSERT_TRUE(joined.setStatement(QStringLiteral("select a.*, b.zk as levelzk from kh a left join dj b on b.dj = a.dj")));
    ASSERT_TRUE(joined.open());
    ASSERT_TRUE(joined.edit());
    joined.cancel();
    // Field names match regardless of case; "0" is the first row's card, the default customer.
    EXPECT_EQ(s(joined.text(QStringLiteral("BM"))), "0");
#ifdef SALON_STRICT
    // In strict builds each misuse aborts with a message naming the field or table. The threadsafe
    // style runs the death tests in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(q.set(QStringLiteral("mcx"), QStringLiteral("x")), "mcx");
    EXPECT_DEATH(q.text(QStringLiteral("nosuchfield")), "nosuchfield");
    EXPECT_DEATH(q.money(QStringLiteral("nosuchmoney")), "nosuchmoney");
    EXPECT_DEATH(q.value(QStringLiteral("nosuchvalue")), "nosuchvalue");
    ASSERT_TRUE(q.edit());
    EXPECT_DEATH(q.text(QStringLiteral("notwhileediting")), "notwhileediting");
    q.cancel();
    EXPECT_DEATH(levels.edit(), "dj");
    EXPECT_DEATH(levels.append(), "dj");
    EXPECT_DEATH(levels.remove(), "dj");
    EXPECT_DEATH(nested.edit(), "kh");
#else
    // Otherwise set() without an edit is ignored and post() is false. Unknown fields read null and
    // empty. Edits, appends and removes on the wrong table are refused, and dj keeps every row it
    // had.
    q.set(QStringLiteral("mc"), QStringLiteral("x"));
    EXPECT_EQ(q.state(), Dataset::State::Browse);
    EXPECT_FALSE(q.post());
    EXPECT_TRUE(q.value(QStringLiteral("nosuchfield")).isNull());
    EXPECT_TRUE(q.text(QStringLiteral("nosuchfield")).isEmpty());
    EXPECT_FALSE(levels.edit());
    EXPECT_FALSE(levels.append());
    EXPECT_FALSE(levels.remove());
    EXPECT_FALSE(nested.edit());
    EXPECT_EQ(db.connection().scalar(QStringLiteral("select count(*) from dj"))->toInteger(),
              levels.recordCount());
#endif
    // Nothing was written by any of it.
    EXPECT_EQ(db.connection().scalar(QStringLiteral("select count(*) from kh where mc = 'x'"))->toInteger(), 0);
}

} // namespace
