// Backup, restore and compaction of a shop's database on a server: dumps
// checked by restoring them, a restore that replaces the database only with
// a checked one and keeps the replaced one, and the sessions that must end
// first.
#include "admin/datafiles.h"
#include "db/migrations.h"
#include "db/serveradmin.h"
#include "support/tempdb.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// Reads the whole file. A file that cannot be opened yields an empty array, so a comparison with
// expected bytes fails instead of aborting the test.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's content with `data`. In a void helper, ASSERT_TRUE ends only this helper on
// failure; the calling test goes on.
void write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The fixture runs only against a server engine, and SetUp stops the test otherwise. TearDown
// clears any failure hook a test installed, so later backups in the run are not altered.
class ServerDataTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(c.isServer()); }
    void TearDown() override { DataFiles::setFailurePoint({}); }

    // Scratch files go in the temporary database's folder.
    QString file(const QString &name) const { return QDir(db.folder()).filePath(name); }
    // The server-side name of the shop's database, derived from the connection address; beside()
    // and the kept copy's name are built on it.
    QString shop() const { return ServerAdmin::databaseName(db.path()); }

    // Gives -1 when the query yields no value, so a failed query never passes for a real count of
    // zero.
    qint64 count(Connection &on, const QString &sql)
    {
        const auto v = on.scalar(sql);
        return v ? v->toInteger() : -1;
    }
    qint64 suppliers() { return count(c, QStringLiteral("select count(*) from ghs")); }
    // The databases beside the shop's whose names begin with `tag`.
    qint64 beside(const QString &tag)
    {
        // The backslash escapes the underscore, which LIKE would otherwise match as any one
        // character: for shop "x" and tag "check" the pattern is 'x\_check%'.
        return count(c, QStringLiteral("select count(*) from pg_database where datname like '%1\\_%2%'").arg(shop(), tag));
    }
    // A failed backup is recorded as a non-fatal failure, and the path is returned either way, so
    // the test goes on to check the file.
    QString backupNow(const QString &name)
    {
        const QString path = file(name);
        const DataFiles::Result r = DataFiles::backup(c, path);
        EXPECT_TRUE(r.ok) << r.detail.toStdString();
        return path;
    }

    // db is declared before c, so the reference is bound only after the temporary database exists.
    TempDb db;
    Connection &c = db.connection();
};

TEST_F(ServerDataTest, BackupIsACheckedDumpAndRestoreBringsItBackKeepingTheReplacedData)
{
    // One row before the dump; the restore must bring back exactly this one.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into ghs (mc) values ('甲')")));
    const QString dump = backupNow(QStringLiteral("ZUD20261213.bak"));
    // A custom-format dump from pg_dump starts with the "PGDMP" signature.
    EXPECT_TRUE(bytes(dump).startsWith("PGDMP"));
    // Not encrypted as the file is: readable by its user alone.
    EXPECT_EQ(QFile::permissions(dump) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The backup is written to a ".tmp" file beside the target first; none may be left after
    // success.
    EXPECT_FALSE(QFile::exists(dump + QStringLiteral(".tmp")));
    EXPECT_EQ(beside(QStringLiteral("check")), 0); // the scratch database of the check is gone
    // Ids handed out after the restore must exceed this, which shows the id sequence was restored
    // along with the rows.
    const qint64 lastId = count(c, QStringLiteral("select max(id) from ghs"));

    // A second row after the dump: the restore must drop it from the live data, but the kept copy
    // must still hold it (count 2 below).
    ASSERT_TRUE(c.exec(QStringLiteral("insert into ghs (mc) values ('乙')")));
    int closed = 0;
    DataFiles::FileCheck refusal;
    // The callback counts how often the restore asks for this program's own sessions to end; a
    // successful restore asks exactly once.
    const DataFiles::Result r = DataFiles::restore(c, dump, db.folder(), &refusal, [&] { ++closed; });
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(suppliers(), 1);
    // Ids go on past the restored rows.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into ghs (mc) values ('丙')")));
    EXPECT_GT(c.lastInsertId(), lastId);
    EXPECT_EQ(beside(QStringLiteral("restore")), 0);

    // The replaced data is kept on the server under the name the message gives.
    ASSERT_EQ(beside(QStringLiteral("before_restore")), 1);
    // keptCopy is a message whose last space-separated word is the kept database's name.
    const QString kept = r.keptCopy.section(u' ', -1);
    EXPECT_TRUE(kept.startsWith(shop() + QStringLiteral("_before_restore_"))) << r.keptCopy.toStdString();
    // Opens the replaced database on its own to show that both rows survive there.
    Connection old(ServerAdmin::withDatabase(db.path(), kept));
    ASSERT_TRUE(old.open()) << old.errorText().toStdString();
    EXPECT_EQ(count(old, QStringLiteral("select count(*) from ghs")), 2);
}

TEST_F(ServerDataTest, ADumpThatIsNotASoundBackupOfTheShopIsRefusedAndNothingChanges)
{
    ASSERT_TRUE(c.exec(QStringLiteral("insert into ghs (mc) values ('留下')")));
    // A sound dump; its first half becomes the damaged case below.
    const QByteArray good = bytes(backupNow(QStringLiteral("good.bak")));

    // A dump of another database.
    const QString other = ServerAdmin::derivedName(shop(), QStringLiteral("other"));
    // The other database is created, given one table, dumped and dropped, leaving a dump of
    // something that is not a shop.
    ASSERT_TRUE(ServerAdmin::createDatabase(db.path(), other));
    ASSERT_TRUE(ServerAdmin::run(db.path(), other, QStringLiteral("create table t (x integer)")));
    QString error;
    ASSERT_TRUE(ServerAdmin::dump(ServerAdmin::withDatabase(db.path(), other), file(QStringLiteral("other.bak")), &error))
        << error.toStdString();
    ServerAdmin::dropDatabase(db.path(), other);
    // A dump of a newer version of the program.
    // (a backup of it is refused by its own check)
    ASSERT_TRUE(c.exec(QStringLiteral("update sjbb set bb = bb + 1")));
    EXPECT_FALSE(DataFiles::backup(c, file(QStringLiteral("refused.bak"))).ok);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("refused.bak"))));
    ASSERT_TRUE(ServerAdmin::dump(db.path(), file(QStringLiteral("newer.bak")), &error));
    ASSERT_TRUE(c.exec(QStringLiteral("update sjbb set bb = bb - 1")));
    // A backup of a shop that works on the file.
    ASSERT_TRUE(Connection::createDatabase(file(QStringLiteral("REDIrid1.mdb"))));
    ASSERT_TRUE(QFile::copy(file(QStringLiteral("REDIrid1.mdb")), file(QStringLiteral("file.bak"))));
    write(file(QStringLiteral("cut.bak")), good.left(good.size() / 2));
    write(file(QStringLiteral("junk.bak")), "not a backup");

    // Each file with the verdict its restore must give; missing.bak is never written.
    const struct
    {
        const char *name;
        DataFiles::Verdict verdict;
    } cases[] = {
        {"missing.bak", DataFiles::Verdict::Missing}, {"junk.bak", DataFiles::Verdict::NotOurs},
        {"file.bak", DataFiles::Verdict::NotOurs},    {"other.bak", DataFiles::Verdict::NotOurs},
        {"cut.bak", DataFiles::Verdict::Damaged},     {"newer.bak", DataFiles::Verdict::TooNew},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        int closed = 0;
        DataFiles::FileCheck refusal;
        const DataFiles::Result r =
            DataFiles::restore(c, file(QString::fromLatin1(k.name)), db.folder(), &refusal, [&] { ++closed; });
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(refusal.verdict, k.verdict);
        EXPECT_EQ(r.detail, DataFiles::refusalText(refusal));
        // A refused file never reaches the session-closing step. The data is untouched, and
        // neither a scratch database nor a kept database is left.
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(suppliers(), 1);
        EXPECT_EQ(beside(QStringLiteral("restore")), 0);
        EXPECT_EQ(beside(QStringLiteral("before_restore")), 0);
    }
}

TEST_F(ServerDataTest, ABackupCutShortIsNotTakenAndTheOlderBackupOfTheNameStays)
{
    const QString target = backupNow(QStringLiteral("a.bak"));
    const QByteArray before = bytes(target);
    ASSERT_TRUE(c.exec(QStringLiteral("insert into ghs (mc) values ('之后')")));
    // The hook returns true at every point. Only at CopyWritten does it halve the temporary copy,
    // so the check that follows fails.
    DataFiles::setFailurePoint([&](DataFiles::Point p) {
        if (p == DataFiles::Point::CopyWritten) {
            const QByteArray written = bytes(target + QStringLiteral(".tmp"));
            write(target + QStringLiteral(".tmp"), written.left(written.size() / 2));
        }
        return true;
    });
    const DataFiles::Result r = DataFiles::backup(c, target);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.detail.startsWith(QStringLiteral("备份文件检查未通过"))) << r.detail.toStdString();
    // The older backup of the same name is unchanged, byte for byte.
    EXPECT_EQ(bytes(target), before);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".tmp")));
    EXPECT_EQ(beside(QStringLiteral("check")), 0);
}

TEST_F(ServerDataTest, OtherSessionsAreNamedAndARestoreWaitsUntilTheyEnd)
{
    const QString dump = backupNow(QStringLiteral("a.bak"));
    ASSERT_TRUE(c.exec(QStringLiteral("insert into ghs (mc) values ('之后')")));
    // Another of this program's connections does not count.
    Connection mine(db.path());
    ASSERT_TRUE(mine.open());
    ASSERT_EQ(ServerAdmin::otherSessions(c), QStringList());

    // Opens a raw libpq session with an application_name. The name is percent-encoded because it
    // is appended to the address as a parameter. Each session is ended with PQfinish below.
    auto session = [&](const QString &name) {
        const QString address = db.path() + QStringLiteral("&application_name=")
                                + QString::fromLatin1(QUrl::toPercentEncoding(name));
        PGconn *p = PQconnectdb(address.toUtf8().constData());
        EXPECT_EQ(PQstatus(p), CONNECTION_OK) << PQerrorMessage(p);
        return p;
    };
    PGconn *till = session(QStringLiteral("salon front-desk 4242"));
    PGconn *tool = session(QStringLiteral("psql"));
    // The expected list shows the first session reported by one word of its application name only,
    // and the second by its whole name.
    EXPECT_EQ(ServerAdmin::otherSessions(c), (QStringList{QStringLiteral("front-desk"), QStringLiteral("psql")}));

    // With foreign sessions open, the restore is refused before anything is replaced or kept.
    const DataFiles::Result refused = DataFiles::restore(c, dump, db.folder());
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.detail.startsWith(QStringLiteral("无法替换服务器上的数据库"))) << refused.detail.toStdString();
    EXPECT_EQ(suppliers(), 1);
    EXPECT_EQ(beside(QStringLiteral("restore")), 0);
    EXPECT_EQ(beside(QStringLiteral("before_restore")), 0);

    PQfinish(till);
    PQfinish(tool);
    mine.close();
    const DataFiles::Result r = DataFiles::restore(c, dump, db.folder());
    EXPECT_TRUE(r.ok) << r.detail.toStdString();
    // The dump was taken before any ghs row was added, so none remain.
    EXPECT_EQ(suppliers(), 0);
}

TEST_F(ServerDataTest, CompactionKeepsEveryRowAndTheConnection)
{
    // Rows are named "0" to "49". The delete removes those that sort before "3": "0", "1", "2" and
    // "10" to "29", which is 23 rows.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(c.exec(QStringLiteral("insert into ghs (mc) values (:m)"), {{":m", QString::number(i)}}));
    ASSERT_TRUE(c.exec(QStringLiteral("delete from ghs where mc < '3'")));
    const qint64 left = suppliers();
    // Compaction runs through the same connection, which must keep every row and stay open.
    const DataFiles::Result r = DataFiles::compact(c);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_EQ(suppliers(), left);
    EXPECT_TRUE(c.isOpen());
}

} // namespace
