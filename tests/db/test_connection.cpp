/*
 * Tests Connection against files on disk and against itself. Opening a missing, foreign, damaged
 * or read-only file fails with its own Error kind and creates nothing, and a closed connection
 * reopens on its next query. The file holds no plain text, and Transaction rolls back unless
 * committed, with an inner one undoing only its own work. Texts holding NUL are bound without it,
 * and a damaged page is reported as Damaged, apart from statement faults. The root check only
 * catches damage at a tree's root, and a reader closing after the file was replaced keeps the new
 * file's log. Each test builds its own TempDb.
 */
#include "db/connection.h"
#include "db/dataset.h"
#include "support/damage.h"
#include "support/tempdb.h"

#include <QFile>
#include <cstdio>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(Connection, MissingFileIsAnErrorAndNoFileAppears)
{
    QTemporaryDir dir;
    // A fresh temporary directory, so nothing exists at this path before the open.
    const QString path = dir.filePath(QStringLiteral("REDIrid1.mdb"));
    Connection c(path);
    // Open fails as Missing and must not leave an empty database in place of the missing one.
    EXPECT_FALSE(c.open());
    EXPECT_EQ(c.error(), Connection::Error::Missing);
    EXPECT_FALSE(QFile::exists(path));
    // A query on the closed connection does not create it either.
    EXPECT_FALSE(c.exec(QStringLiteral("select 1")));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Connection, ForeignOrDamagedFilesAreNotDatabases)
{
    TempDb db;
    QTemporaryDir dir;
    // Not a database at all.
    const QString junk = dir.filePath(QStringLiteral("junk.mdb"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x': long enough to read as pages, but with no database header.
        f.write(QByteArray(8192, 'x'));
    }
    // A database under another key: the delivered file with its first page
    // (salt) changed reads as garbage with the built-in key.
    const QString foreign = dir.filePath(QStringLiteral("foreign.mdb"));
    ASSERT_TRUE(QFile::copy(db.path(), foreign));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(0);
        // Only the first 16 bytes change. The rest of the copy is a real database, so the failure
        // comes from those bytes alone, and it must be the same NotADatabase as for plain junk.
        f.write(QByteArray(16, '\x5a'));
    }
    for (const QString &path : {junk, foreign}) {
        Connection c(path);
        EXPECT_FALSE(c.open()) << path.toStdString();
        EXPECT_EQ(c.error(), Connection::Error::NotADatabase);
        EXPECT_FALSE(c.errorText().isEmpty());
    }
}

TEST(Connection, ReadOnlyFileIsAnError)
{
    TempDb db;
    // Closed first, so the open under test is the only one on the file.
    db.connection().close();
    QFile::setPermissions(db.path(), QFile::ReadOwner);
    {
        QFile probe(db.path());
        // A user who can still open the file for writing cannot produce a ReadOnly error, so the
        // test is skipped for them.
        if (probe.open(QIODevice::ReadWrite)) // root writes anyway
            GTEST_SKIP() << "this user can write read-only files";
    }
    Connection c(db.path());
    EXPECT_FALSE(c.open());
    EXPECT_EQ(c.error(), Connection::Error::ReadOnly);
}

TEST(Connection, ReopensOnDemandAfterClose)
{
    TempDb db;
    Connection &c = db.connection();
    // The query below must reopen the connection by itself. The count is 1 for the single kh row
    // TempDb starts with.
    c.close();
    EXPECT_FALSE(c.isOpen());
    const auto n = c.scalar(QStringLiteral("select count(*) from kh"));
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->toInteger(), 1);
    EXPECT_TRUE(c.isOpen());
}

TEST(Connection, FileOnDiskHoldsNoReadableText)
{
    TempDb db;
    // ASCII markers that would be easy to find in the file if it stored plain text.
    ASSERT_TRUE(db.connection().exec(QStringLiteral("insert into kh (bm, mc) values ('CARD-777', 'PLAINTEXTNAME')")));
    db.connection().close();
    QFile f(db.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // More than one 4096-byte page, so the search covers stored rows and not just a header.
    EXPECT_GT(bytes.size(), 4096);
    // No SQLite header string, inserted text, schema text or table name may appear, nor below the
    // UTF-8 bytes of a Chinese name.
    for (const char *needle : {"SQLite format", "PLAINTEXTNAME", "CARD-777", "create table", "xsglz"})
        EXPECT_FALSE(bytes.contains(needle)) << needle;
    EXPECT_FALSE(bytes.contains(QStringLiteral("系统管理员").toUtf8()));
}

TEST(Connection, CreateRefusesToOverwrite)
{
    TempDb db;
    QString error;
    // Creating over an existing file fails with a message, and the existing yhsz still holds its
    // one row.
    EXPECT_FALSE(Connection::createDatabase(db.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(db.connection().scalar(QStringLiteral("select count(*) from yhsz"))->toInteger(), 1);
}

TEST(Transaction, RollsBackUnlessCommitted)
{
    TempDb db;
    Connection &c = db.connection();
    // lb starts with one row, so 1 after the rollback and 2 after the commit.
    auto count = [&] { return c.scalar(QStringLiteral("select count(*) from lb"))->toInteger(); };
    {
        // Destroyed without commit(), this transaction undoes both inserts.
        Transaction tx(c);
        ASSERT_TRUE(tx.isActive());
        ASSERT_TRUE(c.exec(QStringLiteral("insert into lb (lb) values ('a')")));
        ASSERT_TRUE(c.exec(QStringLiteral("insert into lb (lb) values ('b')")));
    }
    EXPECT_EQ(count(), 1);
    {
        Transaction tx(c);
        ASSERT_TRUE(c.exec(QStringLiteral("insert into lb (lb) values ('a')")));
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(c.inTransaction());
}

TEST(Transaction, InnerRollbackKeepsOuterWork)
{
    TempDb db;
    Connection &c = db.connection();
    {
        Transaction outer(c);
        ASSERT_TRUE(c.exec(QStringLiteral("insert into lb (lb) values ('outer')")));
        {
            // Left without commit(), the inner transaction undoes only the 'inner' insert; the
            // outer commit keeps 'outer'.
            Transaction inner(c);
            ASSERT_TRUE(c.exec(QStringLiteral("insert into lb (lb) values ('inner')")));
        }
        EXPECT_TRUE(outer.commit());
    }
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from lb where lb = 'outer'"))->toInteger(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from lb where lb = 'inner'"))->toInteger(), 0);
}

TEST(Connection, BadStatementIsAnErrorResult)
{
    TempDb db;
    // A failed statement leaves the connection usable: "select 1" runs afterwards.
    EXPECT_FALSE(db.connection().exec(QStringLiteral("update nosuchtable set x = 1")));
    EXPECT_FALSE(db.connection().errorText().isEmpty());
    EXPECT_FALSE(db.connection().scalar(QStringLiteral("select nosuchcolumn from kh")).has_value());
    EXPECT_TRUE(db.connection().exec(QStringLiteral("select 1")));
}

TEST(Connection, TextsAreBoundWithoutNulCharacters)
{
    TempDb db;
    Connection &c = db.connection();
    // Rows ab, abcd and abzz. If the bound text were cut at its NUL, "%ab%" would match all three;
    // with the NUL dropped it is "abcd" and matches one, as does equality.
    for (const char *mc : {"ab", "abcd", "abzz"})
        ASSERT_TRUE(c.exec(QStringLiteral("insert into lb (lb) values (:v)"), {{":v", QString::fromLatin1(mc)}}));
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    // A search for a text holding a NUL looks for the text without it, not
    // for what stands before the NUL.
    Dataset q(c, QStringLiteral("lb"));
    ASSERT_TRUE(q.setStatement(QStringLiteral("select lb from lb where lb like '%' || :x || '%' order by lb"),
                               {{":x", withNul}}));
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.valueAt(0, 0).toText(), QStringLiteral("abcd"));
    const auto equal = c.scalar(QStringLiteral("select count(*) from lb where lb = :x"), {{":x", withNul}});
    ASSERT_TRUE(equal);
    EXPECT_EQ(equal->toInteger(), 1);
    // Nor is one stored.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into lb (lb) values (:v)"), {{":v", QStringLiteral("x") + QChar(0) + QStringLiteral("y")}}));
    // lastInsertId() reads back exactly the row just inserted, which must hold "xy".
    const auto stored = c.scalar(QStringLiteral("select lb from lb where id = :id"), {{":id", c.lastInsertId()}});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toText(), QStringLiteral("xy"));
}

TEST(Connection, ADamagedPageIsToldApartFromOtherFailures)
{
    TempDb db;
    Connection &c = db.connection();
    // The root page number is read while the file is intact. Once the page is damaged on disk, the
    // closed connection reopens on demand for the queries below.
    const qint64 root = Damage::rootPage(c, QStringLiteral("kh"));
    c.close();
    ASSERT_TRUE(Damage::page(db.path(), root));
    Dataset members(c, QStringLiteral("kh"));
    ASSERT_TRUE(members.setStatement(QStringLiteral("select * from kh")));
    EXPECT_FALSE(members.open());
    // Reading kh meets the damaged root: the kind is Damaged and the message is in the operator's
    // words.
    EXPECT_EQ(members.lastErrorKind(), Connection::Error::Damaged);
    EXPECT_TRUE(members.lastError().contains(QStringLiteral("数据文件已损坏"))) << members.lastError().toStdString();
    // The rest of the file still reads; a statement's own fault is no damage.
    Dataset units(c, QStringLiteral("dw"));
    ASSERT_TRUE(units.setStatement(QStringLiteral("select * from dw")));
    EXPECT_TRUE(units.open());
    EXPECT_EQ(units.lastErrorKind(), Connection::Error::None);
    units.setStatement(QStringLiteral("select * from no_such_table"));
    EXPECT_FALSE(units.open());
    // A bad table name is Failed, not Damaged, even on a file with a damaged page.
    EXPECT_EQ(units.lastErrorKind(), Connection::Error::Failed);
    // Writing meets the damage the same way.
    EXPECT_FALSE(c.exec(QStringLiteral("update kh set mc = 'x'")));
    EXPECT_EQ(c.error(), Connection::Error::Damaged);
}

// The check made before the login reads a few pages of every table and
// index, however large the file: a damaged root or first page is found, one
// further in is left to the check of every page.
TEST(Connection, ADamagedPageUnderARootIsFoundByTheRootCheckAndOneFurtherInIsNot)
{
    TempDb db;
    Connection &c = db.connection();
    {
        Transaction tx(c);
        // 400 members with long names, in one transaction, so kh spreads over many pages and its
        // last page is not its root.
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(c.exec(QStringLiteral("insert into kh (bm, mc, dj, ztbj) values (:bm, :mc, '无卡顾客', '可用')"),
                               {{":bm", QString::number(10000 + i)},
                                {":mc", QStringLiteral("会员%1号，住在很长很长的一条街上").arg(i)}}));
        ASSERT_TRUE(tx.commit());
    }
    ASSERT_EQ(c.rootCheck(), QStringLiteral("ok"));
    const qint64 memberRoot = Damage::rootPage(c, QStringLiteral("kh"));
    // The index's root page comes straight from sqlite_master.
    const auto indexRoot = c.scalar(QStringLiteral("select rootpage from sqlite_master where name = 'ix_yhsz_yhmc'"));
    ASSERT_TRUE(indexRoot && indexRoot->toInteger() > 0);
    const qint64 lastPage = Damage::pageCount(c);
    // The checkpoint moves the log into the main file. The sound copy then holds every page, and
    // damaging the main file hits real data.
    ASSERT_TRUE(c.exec(QStringLiteral("pragma wal_checkpoint(truncate)")));
    c.close();
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("sound.mdb"));
    ASSERT_TRUE(QFile::copy(db.path(), sound));

    const struct
    {
        const char *what;
        qint64 page;
        const char *found; // the tree the root check names; nullptr: none
    } cases[] = {
        {"the member table's root", memberRoot, "kh"},
        {"an index's root", indexRoot->toInteger(), "ix_yhsz_yhmc"},
        {"the member table's last page", lastPage, nullptr},
    };
    // Each case starts again from the sound copy, so exactly one page is damaged at a time. The
    // owner gets read and write again so the damage can be written and the file opened.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        c.close();
        ASSERT_TRUE(QFile::remove(db.path()));
        ASSERT_TRUE(QFile::copy(sound, db.path()));
        QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(Damage::page(db.path(), k.page));
        // The root check yields "ok", or the damaged tree's name followed by a full-width colon.
        const auto roots = c.rootCheck();
        ASSERT_TRUE(roots.has_value()) << c.errorText().toStdString();
        if (k.found) {
            EXPECT_TRUE(roots->startsWith(QLatin1String(k.found) + QStringLiteral("："))) << roots->toStdString();
        } else {
            EXPECT_EQ(*roots, QStringLiteral("ok"));
        }
        // The check of every page finds each of them.
        const auto all = c.integrityCheck(false);
        // The full check either reports something other than "ok" or fails as Damaged; both count
        // as finding the damage.
        EXPECT_TRUE(all ? *all != QStringLiteral("ok") : c.error() == Connection::Error::Damaged);
    }
}

// A restore or compaction puts a new file in place of the open one. A reader
// beside the program's connection (the check after the login) that closes
// after that never removes the new file's log, which holds its last commits.
TEST(Connection, AReaderClosingLastLeavesTheLogOfTheFileThatReplacedItsOwn)
{
    TempDb db;
    Connection &program = db.connection();
    const QString path = db.path();
    QTemporaryDir dir;
    const QString replacement = dir.filePath(QStringLiteral("replacement.mdb"));
    // Copied while the program's connection is open: a whole database that later takes this file's
    // place.
    ASSERT_TRUE(program.copyTo(replacement));

    Connection reader(path);
    // A reader connection: the update on danwei below must fail.
    reader.setReader(true);
    ASSERT_TRUE(reader.open()) << reader.errorText().toStdString();
    ASSERT_EQ(reader.rootCheck(), QStringLiteral("ok"));
    // A reader writes nothing.
    EXPECT_FALSE(reader.exec(QStringLiteral("update danwei set mczc = 'x'")));

    // Replaced as a restore does: the logs removed, the new file renamed in.
    program.close();
    // As in a restore: both logs are removed, then the replacement is renamed onto the path while
    // the reader is still open.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    ASSERT_EQ(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
    ASSERT_TRUE(program.open());
    // This commit goes to the new file's -wal, which must exist before the reader closes.
    ASSERT_TRUE(program.exec(QStringLiteral("update danwei set mczc = '换过的店'")));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));

    reader.close();
    // The reader closing last must not delete that log, or the commit would be lost.
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    Connection another(path);
    ASSERT_TRUE(another.open());
    // A fresh connection still sees the changed name, so the log's commit survived.
    const auto name = another.scalar(QStringLiteral("select mczc from danwei"));
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->toText(), QStringLiteral("换过的店"));
}

} // namespace
