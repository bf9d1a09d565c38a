/*
 * Exercises DataFiles backup, restore, compaction and file checks against a TempDb database. Tests
 * compare either a dump of every row of every schema table or the raw bytes of the file.
 * setFailurePoint makes an operation fail at a chosen step, and TearDown clears it. strayFiles
 * checks that no temporary, log or kept file is left beside the database. Refusals are matched
 * against DataFiles::refusalText.
 */
#include "admin/datafiles.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/migrations.h"
#include "db/schema.h"
#include "support/tempdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

namespace {

// Whole contents of the file, or empty when it cannot be opened, so a missing file compares equal
// to an empty one.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes shorter content replace a longer file completely.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Every row of every table, as text, sorted within each table.
QStringList dump(Connection &c)
{
    QStringList out;
    // Tables follow Schema::tables order and rows within each are sorted. Two dumps match whenever
    // the same rows exist, whatever order the engine returns them in. Cells are joined with | and
    // rows with ;.
    for (const Schema::Table &t : Schema::tables()) {
        Dataset q(c, t.name);
        q.setStatement(QStringLiteral("select * from ") + t.name);
        EXPECT_TRUE(q.open()) << t.name.toStdString() << q.lastError().toStdString();
        QStringList rows;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cells;
            for (int col = 0; col < q.columns().size(); ++col)
                cells << q.valueAt(r, col).toText();
            rows << cells.join(u'|');
        }
        rows.sort();
        out << t.name + QStringLiteral(": ") + rows.join(u';');
    }
    return out;
}

// A database file that SQLite writes with `key` (none: a plain SQLite file).
void writeForeignDatabase(const QString &path, const QByteArray &key)
{
    // Writes the schema through the SQLite API directly, not through Connection. With an empty
    // key, sqlite3_key is not called, so the file is a plain one.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    if (!key.isEmpty())
        sqlite3_key(db, key.constData(), int(key.size()));
    for (const QString &s : Schema::createStatements())
        ASSERT_EQ(sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

class DataFilesTest : public ::testing::Test
{
protected:
    // Each test gets a folder 数据备份库 beside the database to receive backups and kept copies.
    void SetUp() override
    {
        backups = QDir(db.folder()).filePath(QStringLiteral("数据备份库"));
        QDir().mkpath(backups);
    }
    // Clears any injected failure so it cannot reach the next test.
    void TearDown() override { DataFiles::setFailurePoint({}); }

    Connection &c() { return db.connection(); }

    // All n rows go in one transaction, each with a 200-character note so the rows take real space
    // in the file.
    void addRows(int n, const QString &prefix)
    {
        Transaction t(c());
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(c().exec(QStringLiteral("insert into ghs (mc, bz) values (:mc, :bz)"),
                                 {{":mc", prefix + QString::number(i)}, {":bz", QString(200, u'备')}}));
        }
        ASSERT_TRUE(t.commit());
    }

    qint64 count(const QString &table)
    {
        const auto v = c().scalar(QStringLiteral("select count(*) from ") + table);
        return v ? v->toInteger() : -1;
    }

    // The files in a folder other than the database, and the log and its
    // index the engine keeps beside the database while it is open.
    QStringList strayFiles(const QString &folder)
    {
        QStringList out;
        // The database file and its -wal and -shm files. The log files count as stray only while
        // the connection is closed, so logs left behind after a close are reported.
        const QStringList own{QStringLiteral("REDIrid1.mdb"), QStringLiteral("REDIrid1.mdb-wal"),
                              QStringLiteral("REDIrid1.mdb-shm")};
        for (const QString &f : QDir(folder).entryList(QDir::Files))
            if (!own.contains(f) || (f != own[0] && !c().isOpen()))
                out << f;
        return out;
    }

    // Every row of the database file at `path`, opened as it is.
    QStringList dumpOf(const QString &path)
    {
        // Upgrade on open is off, so the file is read at whatever version it has.
        Connection other(path);
        other.setUpgradeOnOpen(false);
        EXPECT_TRUE(other.open()) << other.errorText().toStdString();
        return dump(other);
    }

    TempDb db;
    QString backups;
};

// Backs up, changes the data, then restores, checking that every table comes back. The backup must
// leave no .tmp file and no log files beside it. Restore must keep the replaced database in the
// backup folder as keptCopy.
TEST_F(DataFilesTest, BackupThenRestoreRoundTripsEveryTable)
{
    addRows(3, QStringLiteral("厂商"));
    ASSERT_TRUE(c().exec(QStringLiteral("update danwei set mczc='美发店'")));
    ASSERT_TRUE(c().exec(QStringLiteral("insert into kh (bm, mc, ye) values ('8', '张三', 1234500)")));
    const QStringList before = dump(c());
    const QString target = QDir(backups).filePath(QStringLiteral("ZUD20120913.bak"));

    const DataFiles::Result b = DataFiles::backup(c(), target);
    ASSERT_TRUE(b.ok) << b.detail.toStdString();
    EXPECT_TRUE(c().isOpen());
    EXPECT_EQ(dumpOf(target), before);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".tmp")));
    EXPECT_TRUE(DataFiles::logFiles(target).isEmpty());

    // The shop works on, then goes back to the backup.
    ASSERT_TRUE(c().exec(QStringLiteral("delete from ghs")));
    ASSERT_TRUE(c().exec(QStringLiteral("update kh set ye=0")));
    const QStringList changed = dump(c());
    ASSERT_NE(changed, before);

    const DataFiles::Result r = DataFiles::restore(c(), target, backups);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_TRUE(c().isOpen());
    EXPECT_EQ(dump(c()), before);
    // The replaced database was kept, so the restore can be undone.
    ASSERT_FALSE(r.keptCopy.isEmpty());
    // The two paths are equal only when the kept copy lies directly in the backup folder.
    EXPECT_EQ(QFileInfo(r.keptCopy).absolutePath(), QFileInfo(backups).absoluteFilePath());
    EXPECT_EQ(dumpOf(r.keptCopy), changed);
    EXPECT_EQ(strayFiles(db.folder()), QStringList());
}

TEST_F(DataFilesTest, BackupOverwritesAnOlderFileOfTheSameName)
{
    const QString target = QDir(backups).filePath(QStringLiteral("ZUD.bak"));
    // The older content is not a database, so a passing checkFile shows that the whole file was
    // replaced.
    writeFile(target, "an older backup");
    ASSERT_TRUE(DataFiles::backup(c(), target).ok);
    EXPECT_TRUE(DataFiles::checkFile(target, true).ok());
    EXPECT_EQ(dumpOf(target), dump(c()));
}

TEST_F(DataFilesTest, BackupToAPathWithQuotesAndChineseCharacters)
{
    // Single quotes, double quotes and non-ASCII characters, in both the folder name and the file
    // name.
    const QString folder = QDir(db.folder()).filePath(QStringLiteral("店's \"备份\""));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("张'三\".bak"));
    const DataFiles::Result r = DataFiles::backup(c(), target);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_TRUE(DataFiles::checkFile(target, true).ok());
}

TEST_F(DataFilesTest, BackupThatCannotBeWrittenFailsAndKeepsTheDatabaseWorking)
{
    const QByteArray before = bytes(db.path());
    const QString missingFolder = QDir(db.folder()).filePath(QStringLiteral("没有这个文件夹/ZUD.bak"));
    // A folder that does not exist, a path under /proc, and the backup folder itself, which is a
    // directory. Each must fail with a reason, leave no file at the target and keep the connection
    // answering.
    for (const QString &target : {missingFolder, QStringLiteral("/proc/ZUD.bak"), backups}) {
        const DataFiles::Result r = DataFiles::backup(c(), target);
        EXPECT_FALSE(r.ok) << target.toStdString();
        EXPECT_FALSE(r.detail.isEmpty());
        EXPECT_FALSE(QFileInfo(target).isFile());
        EXPECT_EQ(count(QStringLiteral("kh")), 1) << "the connection works after the failure";
    }
    // None of the three failures may change a byte of the database file.
    EXPECT_EQ(bytes(db.path()), before);
}

TEST_F(DataFilesTest, FailedBackupLeavesAnOlderBackupOfTheNameWhole)
{
    const QString target = QDir(backups).filePath(QStringLiteral("ZUD.bak"));
    ASSERT_TRUE(DataFiles::backup(c(), target).ok);
    const QByteArray older = bytes(target);
    addRows(5, QStringLiteral("新"));
    // The hook returns false at the chosen point, making that step fail. At either point the older
    // backup keeps its bytes and no temporary file remains.
    for (const DataFiles::Point p : {DataFiles::Point::CopyWritten, DataFiles::Point::BeforeReplace}) {
        DataFiles::setFailurePoint([p](DataFiles::Point at) { return at != p; });
        EXPECT_FALSE(DataFiles::backup(c(), target).ok);
        EXPECT_EQ(bytes(target), older);
        EXPECT_EQ(strayFiles(backups), QStringList{QStringLiteral("ZUD.bak")});
        // The five new rows stay in the live database: the failure touched only the backup.
        EXPECT_EQ(count(QStringLiteral("ghs")), 5);
    }
}

// Hands restore a missing file, an empty file, a text file, a plain SQLite file, one keyed with
// another key, one with this program's key but without yhsz, a half file, one with a spoiled page
// and one from a newer schema. Each must be refused with its verdict and matching text. The
// database keeps every byte, ghs stays empty, and no kept copy appears in the backup folder.
TEST_F(DataFilesTest, BadRestoresAreRefusedAndLeaveTheDatabaseByteForByte)
{
    QTemporaryDir dir;
    auto file = [&](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
    writeFile(file("empty.bak"), {});
    writeFile(file("text.bak"), "这不是数据库\nnot a database\n");
    writeForeignDatabase(file("plain.bak"), {});
    writeForeignDatabase(file("otherkey.bak"), "x'00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF'");
    // A backup of this program cut short.
    const QString whole = file("whole.bak");
    addRows(400, QStringLiteral("厂商"));
    // 400 rows with 200-character notes make the backup big enough to hold more than eight
    // 4096-byte pages, which the spoiled case needs.
    ASSERT_TRUE(DataFiles::backup(c(), whole).ok);
    writeFile(file("truncated.bak"), bytes(whole).left(int(QFileInfo(whole).size() / 2)));
    // A backup with a spoiled page past the first: it opens, its check fails.
    {
        QByteArray b = bytes(whole);
        ASSERT_GT(b.size(), 4096 * 8);
        // Overwrites the first 512 bytes of the seventh 4096-byte page with a running byte
        // pattern.
        for (int i = 4096 * 6; i < 4096 * 6 + 512; ++i)
            b[i] = char(i);
        writeFile(file("spoiled.bak"), b);
    }
    // A backup of a newer version of the program.
    const QString newer = file("newer.bak");
    ASSERT_TRUE(QFile::copy(whole, newer));
    {
        Connection n(newer);
        n.setUpgradeOnOpen(false);
        ASSERT_TRUE(n.open());
        // A user_version one above currentVersion marks the copy as written by a newer program,
        // which restore refuses as TooNew.
        ASSERT_TRUE(n.exec(QStringLiteral("pragma user_version = %1").arg(Migrations::currentVersion() + 1)));
    }
    // A file of this program's key without its tables.
    const QString emptyOurs = file("ours-without-tables.bak");
    {
        TempDb other;
        // Closed first so the copied file holds every write.
        other.connection().close();
        ASSERT_TRUE(QFile::copy(other.path(), emptyOurs));
        Connection n(emptyOurs);
        n.setUpgradeOnOpen(false);
        ASSERT_TRUE(n.open());
        // Dropping yhsz leaves a file with the right key but without the program's tables.
        ASSERT_TRUE(n.exec(QStringLiteral("drop table yhsz")));
    }
    // ghs is emptied after the backups were taken, so any restore that went through would bring
    // rows back and fail the ghs count check.
    ASSERT_TRUE(c().exec(QStringLiteral("delete from ghs")));

    const struct
    {
        QString path;
        DataFiles::Verdict verdict;
    } cases[] = {
        {file("missing.bak"), DataFiles::Verdict::Missing},
        {file("empty.bak"), DataFiles::Verdict::NotOurs},
        {file("text.bak"), DataFiles::Verdict::NotOurs},
        {file("plain.bak"), DataFiles::Verdict::NotOurs},
        {file("otherkey.bak"), DataFiles::Verdict::NotOurs},
        {emptyOurs, DataFiles::Verdict::NotOurs},
        // Cut short, the file may lose the page that shows it is ours.
        {file("truncated.bak"), DataFiles::Verdict::NotOurs},
        {file("spoiled.bak"), DataFiles::Verdict::Damaged},
        {newer, DataFiles::Verdict::TooNew},
    };
    const QByteArray before = bytes(db.path());
    for (const auto &k : cases) {
        SCOPED_TRACE(k.path.toStdString());
        DataFiles::FileCheck why;
        const DataFiles::Result r = DataFiles::restore(c(), k.path, backups, &why);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(why.verdict, k.verdict);
        EXPECT_EQ(r.detail, DataFiles::refusalText(why));
        EXPECT_FALSE(r.detail.isEmpty());
        EXPECT_EQ(bytes(db.path()), before);
        EXPECT_EQ(count(QStringLiteral("ghs")), 0);
        EXPECT_EQ(strayFiles(db.folder()), QStringList());
        EXPECT_EQ(QDir(backups).entryList(QDir::Files), QStringList());
    }
    // With verdict NotOurs, version 0 and no detail, refusalText gives this fixed message.
    EXPECT_EQ(DataFiles::refusalText({DataFiles::Verdict::NotOurs, 0, {}}),
              QStringLiteral("不是本软件的数据备份文件，或文件已损坏，不能恢复！"));
}

TEST_F(DataFilesTest, RestoreFailingAtTheReplaceLeavesTheDatabase)
{
    const QString target = QDir(backups).filePath(QStringLiteral("ZUD.bak"));
    ASSERT_TRUE(DataFiles::backup(c(), target).ok);
    addRows(2, QStringLiteral("后"));
    const QStringList before = dump(c());
    // Restore fails just before the live file is replaced. The data stays, no kept copy appears in
    // the backup folder, and nothing is left beside the database.
    DataFiles::setFailurePoint([](DataFiles::Point p) { return p != DataFiles::Point::BeforeReplace; });
    EXPECT_FALSE(DataFiles::restore(c(), target, backups).ok);
    EXPECT_EQ(dump(c()), before);
    EXPECT_EQ(QDir(backups).entryList(QDir::Files), QStringList{QStringLiteral("ZUD.bak")});
    EXPECT_EQ(strayFiles(db.folder()), QStringList());
}

TEST_F(DataFilesTest, RestoreUpgradesABackupOfAnOlderVersion)
{
    const QString old = QDir(backups).filePath(QStringLiteral("old.bak"));
    // A version 1 file from the test data is copied in and given owner read and write permission.
    // checkFile must report version 1, and after restore the database is at the current version.
    ASSERT_TRUE(QFile::copy(QStringLiteral(DB_TEST_DATA "/REDIrid1-v1.mdb"), old));
    QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner);
    const DataFiles::FileCheck check = DataFiles::checkFile(old, true);
    ASSERT_TRUE(check.ok());
    ASSERT_EQ(check.version, 1);
    const DataFiles::Result r = DataFiles::restore(c(), old, backups);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_EQ(Migrations::fileVersion(c()), Migrations::currentVersion());
}

// Deleting 3000 rows with 200-character notes leaves much free space. Compaction must cut the file
// below a quarter of its size, keep the 7 remaining rows and every other table, leave the
// connection open and keep the schema version.
TEST_F(DataFilesTest, CompactionShrinksTheFileAndKeepsEveryRemainingRow)
{
    addRows(3000, QStringLiteral("旧"));
    addRows(7, QStringLiteral("留"));
    ASSERT_TRUE(c().exec(QStringLiteral("delete from ghs where mc like '旧%'")));
    const QStringList before = dump(c());
    // Closed, the file holds every write (none waits in its log).
    c().close();
    const qint64 size = QFileInfo(db.path()).size();

    const DataFiles::Result r = DataFiles::compact(c());
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    // Compared with the size of the closed file, measured before compaction.
    EXPECT_LT(QFileInfo(db.path()).size(), size / 4);
    EXPECT_TRUE(c().isOpen());
    EXPECT_EQ(dump(c()), before);
    EXPECT_EQ(Migrations::fileVersion(c()), Migrations::currentVersion());
    // The program opens the compacted file as it opens its own.
    Connection fresh(db.path());
    EXPECT_TRUE(fresh.open()) << fresh.errorText().toStdString();
    EXPECT_EQ(strayFiles(db.folder()), QStringList());
}

TEST_F(DataFilesTest, CompactionFailingBeforeTheRenameLeavesTheDatabase)
{
    addRows(500, QStringLiteral("旧"));
    ASSERT_TRUE(c().exec(QStringLiteral("delete from ghs")));
    const QStringList before = dump(c());
    // At either failure point the dump stays as it was, nothing is left beside the database, and
    // the connection still reads kh.
    for (const DataFiles::Point p : {DataFiles::Point::CopyWritten, DataFiles::Point::BeforeReplace}) {
        DataFiles::setFailurePoint([p](DataFiles::Point at) { return at != p; });
        const DataFiles::Result r = DataFiles::compact(c());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(dump(c()), before);
        EXPECT_EQ(strayFiles(db.folder()), QStringList());
        EXPECT_EQ(count(QStringLiteral("kh")), 1);
    }
}

} // namespace
