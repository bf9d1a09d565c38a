// The versions of the database file: a new file is current, an older one is
// upgraded whole after a backup copy, a newer one or one that cannot take a
// step is refused and left as it was.
#include "core/clock.h"
#include "db/dataset.h"
#include "db/migrations.h"
#include "support/tempdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string s(const QString &q) { return q.toStdString(); }

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of a statement, columns joined by "|".
QStringList rows(Connection &c, const QString &sql)
{
    Dataset q(c, QString());
    EXPECT_TRUE(q.setStatement(sql)) << s(sql) << ": " << s(q.lastError());
    EXPECT_TRUE(q.open()) << s(sql) << ": " << s(q.lastError());
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cols;
        for (int col = 0; col < q.columns().size(); ++col)
            cols << q.valueAt(r, col).toText();
        out << cols.join(u'|');
    }
    return out;
}

// The shape of a file's schema: every table's columns (name, declared type,
// not null, default, key) and every index (name, unique, columns).
QStringList shape(Connection &c)
{
    QStringList out;
    for (const QString &t :
         rows(c, QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite_%' "
                                "order by name"))) {
        for (const QString &col : rows(c, QStringLiteral("pragma table_info(%1)").arg(t)))
            out << t + u':' + col;
        for (const QString &ix : rows(c, QStringLiteral("select name from sqlite_master where type = 'index' and "
                                                        "tbl_name = '%1' and name not like 'sqlite_%' order by name")
                                             .arg(t))) {
            const QString unique =
                c.scalar(QStringLiteral("select count(*) from sqlite_master where name = :n and sql like '%unique%'"),
                         {{":n", ix}})
                    ->toText();
            out << t + u':' + ix + u':' + unique + u':'
                       + rows(c, QStringLiteral("pragma index_info(%1)").arg(ix)).join(u',');
        }
    }
    return out;
}

// A copy of the delivered file of the first release, in a folder of its own.
class OldFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::pin(QDateTime(QDate(2026, 3, 8), QTime(9, 30, 0)));
        path = dir.filePath(QStringLiteral("REDIrid1.mdb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(DB_TEST_DATA "/REDIrid1-v1.mdb"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override { Clock::pin({}); }

    // Runs statements on the file as it is, without upgrading it.
    void asIs(std::initializer_list<const char *> statements)
    {
        Connection c(path);
        c.setUpgradeOnOpen(false);
        ASSERT_TRUE(c.open()) << s(c.errorText());
        for (const char *sql : statements)
            ASSERT_TRUE(c.exec(QString::fromUtf8(sql))) << sql << ": " << s(c.errorText());
    }
    int versionAsIs()
    {
        Connection c(path);
        c.setUpgradeOnOpen(false);
        return c.open() ? Migrations::fileVersion(c) : -1;
    }
    QStringList backups() const
    {
        return QDir(dir.filePath(Migrations::BackupFolder)).entryList(QDir::Files);
    }

    QTemporaryDir dir;
    QString path;
};

TEST(Migrations, StepsFollowOneAnotherFromVersionOne)
{
    int expected = 2;
    for (const Migrations::Step &step : Migrations::steps())
        EXPECT_EQ(step.version, expected++) << step.what;
    EXPECT_EQ(Migrations::currentVersion(), expected - 1);
}

TEST(Migrations, ANewFileIsCurrentAndItsLedgerOpensTheDefaultCustomer)
{
    TempDb db;
    EXPECT_EQ(Migrations::fileVersion(db.connection()), Migrations::currentVersion());
    EXPECT_EQ(rows(db.connection(), QStringLiteral("select hybm, lx, bdye, bdzjf, bdzxf, ye, zjf, zxf from khls")),
              QStringList{"0|期初|0|0|0|0|0|0"});
}

TEST_F(OldFile, IsUpgradedOnOpeningAfterABackupAndThenHasTheShapeOfANewFile)
{
    EXPECT_EQ(versionAsIs(), 1);
    asIs({"insert into kh (bm, mc, ye, zjf, zxf) values ('1001', '张三', 1005000, 120000, 3000000)",
          "insert into kh (bm, mc, ye, zjf, zxf) values ('1002', '李四', -10000, 0, 5)",
          "insert into xsglz (dh, shbj) values ('XS202403080001', '已审核')",
          "insert into czfx (hybm, je, shbj) values ('1001', 1000000, '已审核')"});
    const QByteArray before = bytes(path);

    Connection c(path);
    ASSERT_TRUE(c.open()) << s(c.errorText());
    EXPECT_EQ(Migrations::fileVersion(c), Migrations::currentVersion());
    // Each member opens its ledger with the values it had.
    EXPECT_EQ(rows(c, QStringLiteral("select k.id = l.hyid, hybm, sj, czy, dh, lx, bdye, bdzjf, bdzxf, l.ye, l.zjf, "
                                     "l.zxf from khls l join kh k on k.id = l.hyid order by l.id")),
              (QStringList{"1|0|2026-03-08 09:30:00|||期初|0|0|0|0|0|0",
                           "1|1001|2026-03-08 09:30:00|||期初|100.5|12|300|100.5|12|300",
                           "1|1002|2026-03-08 09:30:00|||期初|-1|0|0.0005|-1|0|0.0005"}));
    // The data is kept, the new guard holds.
    EXPECT_EQ(rows(c, QStringLiteral("select dh from xsglz")), QStringList{"XS202403080001"});
    EXPECT_FALSE(c.exec(QStringLiteral("insert into xsglz (dh) values ('XS202403080001')")));
    // The day's counter starts after the numbers already given.
    EXPECT_EQ(rows(c, QStringLiteral("select zl, rq, js from djjs")), QStringList{"XS|20240308|1"});
    // A top-up of before had no bonus; the shop has no bonus tiers yet.
    EXPECT_EQ(rows(c, QStringLiteral("select hybm, je, zs from czfx")), QStringList{"1001|100|0"});
    EXPECT_EQ(rows(c, QStringLiteral("select count(*) from czzs")), QStringList{"0"});

    // The copy is the file as it was, whole, named for the owner.
    EXPECT_EQ(backups(), QStringList{"REDIrid1-升级前-v1-20260308093000.bak"});
    const QString copy = QDir(dir.filePath(Migrations::BackupFolder)).filePath(backups().value(0));
    EXPECT_EQ(bytes(copy), before);
    {
        Connection old(copy);
        old.setUpgradeOnOpen(false);
        ASSERT_TRUE(old.open()) << s(old.errorText());
        EXPECT_EQ(Migrations::fileVersion(old), 1);
        EXPECT_EQ(rows(old, QStringLiteral("select bm from kh order by id")), (QStringList{"0", "1001", "1002"}));
    }
    EXPECT_FALSE(bytes(copy).startsWith("SQLite format 3"));

    TempDb fresh;
    EXPECT_EQ(shape(c), shape(fresh.connection()));

    // Nothing but the file and, while it is open, its log ("-wal", "-shm").
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.removeAll(QStringLiteral("REDIrid1.mdb-wal"));
    files.removeAll(QStringLiteral("REDIrid1.mdb-shm"));
    EXPECT_EQ(files, QStringList{"REDIrid1.mdb"});
    // Opening it again finds it current: no second copy.
    c.close();
    ASSERT_TRUE(c.open());
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(OldFile, ANewerFileIsRefusedAndLeftByteForByte)
{
    asIs({});
    {
        Connection c(path);
        c.setUpgradeOnOpen(false);
        ASSERT_TRUE(c.open());
        ASSERT_TRUE(c.exec(QStringLiteral("pragma user_version = %1").arg(Migrations::currentVersion() + 1)));
    }
    const QByteArray before = bytes(path);
    Connection c(path);
    EXPECT_FALSE(c.open());
    EXPECT_EQ(c.error(), Connection::Error::TooNew);
    EXPECT_EQ(s(c.errorText()), "数据文件的版本比本软件新，请使用新版本的软件打开！");
    EXPECT_FALSE(c.isOpen());
    // A query does not slip past the refusal either.
    EXPECT_FALSE(c.scalar(QStringLiteral("select count(*) from kh")).has_value());
    EXPECT_EQ(bytes(path), before);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(OldFile, ARepeatedDocumentNumberRefusesTheUpgradeByTableAndNumber)
{
    const struct
    {
        const char *insert;
        const char *says;
    } cases[] = {
        {"insert into xsglz (dh) values ('XS202403080007'), ('XS202403080007'), ('XS202403080008')",
         "会员消费单（xsglz）中单号“XS202403080007”的单据有 2 张"},
        {"insert into ysfx (dh) values ('YS202403080001'), ('YS202403080001'), ('YS202403080001')",
         "顾客欠款（ysfx）中单号“YS202403080001”的单据有 3 张"},
        {"insert into yffx (dh) values ('YF202403080002'), ('YF202403080002')",
         "本店欠款（yffx）中单号“YF202403080002”的单据有 2 张"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.insert);
        QFile::remove(path);
        SetUp();
        asIs({k.insert});
        const QByteArray before = bytes(path);
        Connection c(path);
        EXPECT_FALSE(c.open());
        EXPECT_EQ(c.error(), Connection::Error::UpgradeFailed);
        EXPECT_TRUE(c.errorText().startsWith(QStringLiteral("数据文件无法升级："))) << s(c.errorText());
        EXPECT_TRUE(c.errorText().contains(QString::fromUtf8(k.says))) << s(c.errorText());
        EXPECT_EQ(bytes(path), before);
        EXPECT_EQ(versionAsIs(), 1);
        EXPECT_TRUE(backups().isEmpty());
    }
}

TEST_F(OldFile, AFailureInALaterStepUndoesTheEarlierOnesToo)
{
    // The ledger's table cannot be made: the step after the number guards
    // fails once those are done.
    asIs({"create table khls (x text)"});
    const QByteArray before = bytes(path);
    Connection c(path);
    EXPECT_FALSE(c.open());
    EXPECT_EQ(c.error(), Connection::Error::UpgradeFailed);
    EXPECT_TRUE(c.errorText().startsWith(QStringLiteral("数据文件升级失败："))) << s(c.errorText());
    EXPECT_TRUE(c.errorText().endsWith(QStringLiteral("数据文件没有任何改动。"))) << s(c.errorText());
    EXPECT_EQ(bytes(path), before);
    EXPECT_EQ(versionAsIs(), 1);
    EXPECT_TRUE(backups().isEmpty());
    // Nothing but the file and, while it is open, its log ("-wal", "-shm").
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.removeAll(QStringLiteral("REDIrid1.mdb-wal"));
    files.removeAll(QStringLiteral("REDIrid1.mdb-shm"));
    EXPECT_EQ(files, QStringList{"REDIrid1.mdb"});
    // The guard of step 2 went with it.
    Connection old(path);
    old.setUpgradeOnOpen(false);
    ASSERT_TRUE(old.open());
    EXPECT_TRUE(old.exec(QStringLiteral("insert into xsglz (dh) values ('A'), ('A')")));
}

TEST_F(OldFile, WithoutABackupNoUpgrade)
{
    // A file where the backup folder should be.
    {
        QFile f(dir.filePath(Migrations::BackupFolder));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray before = bytes(path);
    Connection c(path);
    EXPECT_FALSE(c.open());
    EXPECT_EQ(c.error(), Connection::Error::UpgradeFailed);
    EXPECT_TRUE(c.errorText().startsWith(QStringLiteral("升级数据文件前无法写入备份"))) << s(c.errorText());
    EXPECT_EQ(bytes(path), before);
}

} // namespace
