// Restore, compaction and clearing: who may run them and when, the automatic
// backup before clearing, the data shown again afterwards, and the files the
// engine keeps beside the database while it runs.
#include "app/shellfixture.h"
#include "backups.h"

#include "admin/Uhuifu1.h"
#include "admin/Uqingkong1.h"
#include "admin/Ustage.h"
#include "admin/Uyasuo1.h"
#include "admin/datafiles.h"
#include "app/Udaohang1.h"
#include "core/session.h"
#include "db/serveradmin.h"
#include "db/tills.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <fcntl.h>
#include <libpq-fe.h>
#include <unistd.h>

namespace {

// The operator name the tests log in with. The refusal test expects this name in the warning given
// to anyone else.
const QString Admin = QStringLiteral("系统管理员");

// A child window holding data of the shop.
class MemberList : public QWidget
{
    Q_OBJECT
public:
    // The title is what the open-windows warning must name.
    MemberList() { setWindowTitle(QStringLiteral("会员资料")); }
};

class StagesTest : public ShellTest
{
protected:
    // Every test starts with one ghs row, written through the data module's connection, and a
    // backups folder from TestBackups.
    void SetUp() override
    {
        ShellTest::SetUp();
        backups = TestBackups::folder(db.folder(), db.path());
        ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("insert into ghs (mc) values ('留下')")));
    }

    // The current presence is cleared before the presence is destroyed, so Tills never points at a
    // freed object.
    void TearDown() override
    {
        Tills::setCurrent(nullptr);
        self.reset();
        Session::current().clear();
        ShellTest::TearDown();
    }

    // Gives -1 when the query yields no value.
    qint64 count(Connection &c, const QString &sql)
    {
        const auto v = c.scalar(sql);
        return v ? v->toInteger() : -1;
    }
    qint64 suppliers() { return count(dm->ADOC1, QStringLiteral("select count(*) from ghs")); }

    // This program announced, as start-up does.
    void announce()
    {
        // Starts a presence on the data module's connection and makes it current, as at start-up.
        // The restore test later checks that it was started again.
        self = std::make_unique<Tills::Presence>();
        ASSERT_TRUE(self->start(dm->ADOC1));
        Tills::setCurrent(self.get());
    }

    // A backup of the data as it stands.
    QString backupNow(const QString &name)
    {
        const QString path = QDir(backups).filePath(name);
        const DataFiles::Result r = DataFiles::backup(dm->ADOC1, path);
        EXPECT_TRUE(r.ok) << r.detail.toStdString();
        return path;
    }

    // Chooses the operation's menu item and presses its button: the restore
    // from `source`, the clearing of the basic data (the suppliers).
    void choose(TFmain1 &w, Stage::Kind kind, const QString &source = {})
    {
        // On a server the restored database takes the shop's name only with
        // no other session on it: the test's own lets go.
        db.connection().close();
        // Each modal dialog is driven by its type. The restore dialog gets the source and its
        // button, compaction only its button, and clearing ticks CB1 before its button. The
        // handler always returns Rejected.
        Modal::setHandler([&](QDialog &d) {
            if (auto *r = qobject_cast<TFhuifu1 *>(&d)) {
                r->Edit1->setText(source);
                r->BitBtn1->click();
            } else if (auto *y = qobject_cast<TFyasuo1 *>(&d)) {
                y->BitBtn1->click();
            } else if (auto *q = qobject_cast<TFqingkong1 *>(&d)) {
                q->box(QStringLiteral("CB1"))->setChecked(true);
                q->BitBtn1->click();
            }
            return int(QDialog::Rejected);
        });
        // Menu items: N106 for restore, N107 for compaction, and N104 for anything else
        // (clearing).
        const char *item = kind == Stage::Kind::Restore ? "N106" : kind == Stage::Kind::Compaction ? "N107" : "N104";
        w.choose(QString::fromLatin1(item));
        // Removes the handler, so later dialogs in the test are not driven by it.
        Modal::setHandler({});
    }

    // File names only; the tests compare these to show whether clearing made its automatic backup.
    QStringList backupFiles() { return QDir(backups).entryList(QDir::Files); }

    QString backups;
    std::unique_ptr<Tills::Presence> self;
};

// All three operations, looped over by the refusal tests.
const Stage::Kind kinds[] = {Stage::Kind::Restore, Stage::Kind::Compaction, Stage::Kind::Clearing};

TEST_F(StagesTest, OnlyTheAdministratorMayReplaceOrEmptyTheData)
{
    // An operator with one permission row who is not the administrator.
    addOperator(QStringLiteral("Anna"), QStringLiteral("a"), {QStringLiteral("系统设置")});
    TFmain1 &w = mainWindowFor(QStringLiteral("Anna"), QStringLiteral("a"));
    const QString backup = backupNow(QStringLiteral("a.bak"));
    // A row after the backup: a restore that ran would bring the count from 2 to 1, so a count
    // still at 2 shows nothing was replaced.
    ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("insert into ghs (mc) values ('备份之后')")));
    for (Stage::Kind kind : kinds) {
        SCOPED_TRACE(Stage::actionName(kind).toStdString());
        msgs.clear();
        choose(w, kind, backup);
        // Exactly one message, the warning, so no confirmation question came before the refusal.
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("警告"));
        EXPECT_EQ(msgs.messages[0].text, QStringLiteral("只有“系统管理员”才能%1！").arg(Stage::actionName(kind)));
        EXPECT_EQ(suppliers(), 2);
        // Clearing backs up first, so a list still holding only a.bak shows it never got that far.
        EXPECT_EQ(backupFiles(), QStringList{QStringLiteral("a.bak")});
    }
}

TEST_F(StagesTest, AnotherOpenChildWindowIsNamedAndNothingIsAskedOrChanged)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    const QString backup = backupNow(QStringLiteral("a.bak"));
    ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("insert into ghs (mc) values ('备份之后')")));
    // The navigation chart holds no data and may stay open.
    w.showNavigationChart();
    ASSERT_NE(MdiChildren::find<TFdaohang1>(w.mdiArea()), nullptr);
    w.openChild<MemberList>();
    for (Stage::Kind kind : kinds) {
        SCOPED_TRACE(Stage::actionName(kind).toStdString());
        msgs.clear();
        choose(w, kind, backup);
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("警告"));
        // The warning names the member window by its title and leaves the chart out.
        EXPECT_TRUE(msgs.messages[0].text.startsWith(QStringLiteral("请先关闭其他窗口")));
        EXPECT_TRUE(msgs.messages[0].text.contains(QStringLiteral("会员资料")));
        EXPECT_FALSE(msgs.messages[0].text.contains(QStringLiteral("业务导航图")));
        EXPECT_EQ(suppliers(), 2);
        EXPECT_EQ(backupFiles(), QStringList{QStringLiteral("a.bak")});
    }
    // With it closed, the restore runs, the chart still open.
    MdiChildren::find<MemberList>(w.mdiArea())->parentWidget()->close();
    msgs.clear();
    choose(w, Stage::Kind::Restore, backup);
    // The first message is the confirmation question, and the second reports success.
    EXPECT_EQ(msgs.texts().value(0), QStringLiteral("真的要恢复数据库吗？"));
    EXPECT_TRUE(msgs.texts().value(1).startsWith(QStringLiteral("数据库恢复成功！")));
    EXPECT_EQ(suppliers(), 1);
}

TEST_F(StagesTest, AnotherProgramOnTheSameDataIsNamedAndThisOneDoesNotCount)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    // This program's own presence must not count as another program.
    announce();
    EXPECT_FALSE(Tills::anyOtherProgram(db.path()));
    const QString backup = backupNow(QStringLiteral("a.bak"));
    ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("insert into ghs (mc) values ('备份之后')")));

    struct Case
    {
        const char *what;
        // Starts the other program; returns what the message names, and
        // leaves `stop` to end it.
        std::function<QString(std::function<void()> &stop)> start;
    };
    // The connection and presence of the announced till live outside the cases, so the stop
    // lambdas that refer to them outlive start.
    Connection other(db.path());
    Tills::Presence till;
    const Case cases[] = {
        {"another till, announced",
         [&](std::function<void()> &stop) {
             // A started till that has sent a heartbeat; the message must name its id and this
             // computer.
             EXPECT_TRUE(till.start(other));
             EXPECT_TRUE(till.heartbeat(other, QStringLiteral("Anna")));
             stop = [&] {
                 till.stop(other);
                 other.close(); // the other program ends
             };
             return QStringLiteral("收银台%1（电脑 %2，操作员 Anna）").arg(till.id()).arg(Tills::computerName());
         }},
        {"a program that never announced itself",
         [&](std::function<void()> &stop) {
             // On a server, an unannounced program is a libpq session named psql. On the file
             // engine, it is a read lock on the first byte of the .syj file beside the database.
             if (TestEngine::server()) {
                 // A session of another program on the shop's database.
                 PGconn *p = PQconnectdb((db.path() + QStringLiteral("&application_name=psql")).toUtf8().constData());
                 EXPECT_EQ(PQstatus(p), CONNECTION_OK);
                 // Waits up to 5 seconds, checking every 10 ms, until otherSessions is empty. A
                 // call that yields no value counts as non-empty through value_or, so the wait
                 // goes on.
                 stop = [this, p] {
                     PQfinish(p);
                     // Its session ends a moment after it closed.
                     QElapsedTimer ending;
                     ending.start();
                     while (!ServerAdmin::otherSessions(dm->ADOC1).value_or(QStringList{QString()}).isEmpty()
                            && ending.elapsed() < 5000)
                         QThread::msleep(10);
                 };
                 return QStringLiteral("其他电脑或程序正在使用同一份数据：psql");
             }
             // An open-file-description lock belongs to this descriptor alone, so closing it in
             // stop releases the lock. Unlike a classic POSIX record lock, it is not dropped when
             // another descriptor of the process closes the same file.
             const int fd = ::open(QFile::encodeName(db.path() + QStringLiteral(".syj")).constData(), O_RDWR);
             EXPECT_GE(fd, 0);
             struct flock fl = {};
             fl.l_type = F_RDLCK;
             fl.l_whence = SEEK_SET;
             fl.l_start = 0;
             fl.l_len = 1;
             EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
             stop = [fd] { ::close(fd); };
             return QStringLiteral("另一个程序正在使用同一份数据");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::function<void()> stop;
        const QString named = c.start(stop);
        // Each operation is refused with a warning naming the other program, and the ghs count
        // stays at 2.
        for (Stage::Kind kind : kinds) {
            SCOPED_TRACE(Stage::actionName(kind).toStdString());
            msgs.clear();
            choose(w, kind, backup);
            ASSERT_EQ(msgs.messages.size(), 1u);
            EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("警告"));
            EXPECT_TRUE(msgs.messages[0].text.contains(named)) << msgs.messages[0].text.toStdString();
            EXPECT_EQ(suppliers(), 2);
        }
        stop();
        EXPECT_FALSE(Tills::anyOtherProgram(db.path()));
    }
    // No refused clearing left an automatic backup.
    EXPECT_EQ(backupFiles(), QStringList{QStringLiteral("a.bak")});

    // Alone on the data, the restore runs; this program is announced again
    // on the restored data, with its operator.
    msgs.clear();
    choose(w, Stage::Kind::Restore, backup);
    EXPECT_TRUE(msgs.texts().value(1).startsWith(QStringLiteral("数据库恢复成功！"))) << msgs.texts().join("|").toStdString();
    EXPECT_EQ(suppliers(), 1);
    // The presence is started again on the restored data, and its syj row carries the
    // administrator as its operator.
    ASSERT_TRUE(self->isStarted());
    EXPECT_EQ(count(dm->ADOC1, QStringLiteral("select count(*) from syj where id=%1 and czy='%2'").arg(self->id()).arg(Admin)), 1);
    EXPECT_FALSE(Tills::anyOtherProgram(db.path()));
}

TEST_F(StagesTest, ClearingBacksTheDataUpFirstAndSaysWhere)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    // An open query on ghs, to show that it is re-read after clearing.
    ASSERT_TRUE(dm->AQghs1.setStatement(QStringLiteral("select * from ghs order by id")));
    ASSERT_TRUE(dm->AQghs1.open());
    ASSERT_EQ(dm->AQghs1.recordCount(), 1);

    // Cancelled at the question: nothing is saved, nothing cleared.
    msgs.answers = {Msg::Answer::Cancel};
    choose(w, Stage::Kind::Clearing);
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Question);
    EXPECT_TRUE(msgs.messages[0].text.contains(QStringLiteral("自动备份")));
    EXPECT_TRUE(backupFiles().isEmpty());
    EXPECT_EQ(suppliers(), 1);

    // The clock is pinned, so the automatic backup's name ends in that exact moment written as
    // fourteen digits, from year to second.
    Clock::pin(QDateTime(QDate(2024, 3, 8), QTime(9, 30, 0)));
    msgs.clear();
    choose(w, Stage::Kind::Clearing);
    ASSERT_EQ(backupFiles(), QStringList{DataFiles::databaseName(db.path()) + QStringLiteral("-清空前-20240308093000.bak")});
    const QString saved = QDir(backups).filePath(backupFiles()[0]);
    ASSERT_EQ(msgs.messages.size(), 2u);
    // The message gives the backup's path in the platform's native separators.
    EXPECT_EQ(msgs.messages[1].text,
              QStringLiteral("数据清除完毕！\n清除前的数据已自动备份到：") + QDir::toNativeSeparators(saved));
    EXPECT_EQ(suppliers(), 0);
    // The backup holds the suppliers as they were.
    EXPECT_EQ(TestBackups::read(saved, db.path(), QStringLiteral("select count(*) from ghs where mc='留下'")), 1);
    // The open query shows the cleared table.
    EXPECT_TRUE(dm->AQghs1.isOpen());
    EXPECT_EQ(dm->AQghs1.recordCount(), 0);
}

TEST_F(StagesTest, RestoreNeverReadsTheOldDataLogAndShowsTheNewDataInTheOpenQueries)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    const QString backup = backupNow(QStringLiteral("a.bak"));
    // Writes after the backup stay in the log beside the file while another
    // connection keeps it open (here the test's own).
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("insert into ghs (mc, bz) values (:mc, :bz)"),
                                   {{":mc", QStringLiteral("之后%1").arg(i)}, {":bz", QString(500, u'备')}}));
    // A non-empty -wal file shows the 50 rows after the backup are still in the log rather than
    // the main file.
    ASSERT_GT(QFileInfo(db.path() + QStringLiteral("-wal")).size(), 0);
    ASSERT_TRUE(dm->AQghs1.setStatement(QStringLiteral("select * from ghs order by id")));
    ASSERT_TRUE(dm->AQghs1.open());
    ASSERT_EQ(dm->AQghs1.recordCount(), 51);

    choose(w, Stage::Kind::Restore, backup);
    ASSERT_TRUE(msgs.lastText().startsWith(QStringLiteral("数据库恢复成功！"))) << msgs.lastText().toStdString();
    EXPECT_EQ(suppliers(), 1);
    // SQLite's integrity_check returns the single text "ok" for a sound file.
    const auto check = dm->ADOC1.scalar(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(check->toText(), QStringLiteral("ok"));
    // Open queries are reopened on the restored data: AQghs1 now has one row, and ATdanwei1 is
    // open again.
    EXPECT_TRUE(dm->AQghs1.isOpen());
    EXPECT_EQ(dm->AQghs1.recordCount(), 1);
    EXPECT_TRUE(dm->ATdanwei1.isOpen());

    // The copy kept of the replaced data holds the writes that were still
    // in its log.
    const QString kept = msgs.lastText().section(QStringLiteral("恢复前的数据已保存为："), 1);
    ASSERT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    Connection k(kept);
    // Upgrading is switched off, so opening the copy does not change it. Its 51 rows show the
    // writes still in the log went into it.
    k.setUpgradeOnOpen(false);
    EXPECT_EQ(count(k, QStringLiteral("select count(*) from ghs")), 51);
}

TEST_F(StagesTest, CompactionKeepsTheWritesStillInTheLog)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("insert into ghs (mc, bz) values (:mc, :bz)"),
                                   {{":mc", QStringLiteral("之后%1").arg(i)}, {":bz", QString(500, u'备')}}));
    // Deletes "之后1" and "之后10" to "之后19", 11 rows, leaving 40 with the first row.
    ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("delete from ghs where mc like '之后1%'")));
    ASSERT_GT(QFileInfo(db.path() + QStringLiteral("-wal")).size(), 0);
    const qint64 before = suppliers();
    choose(w, Stage::Kind::Compaction);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("数据库压缩成功！"));
    EXPECT_EQ(suppliers(), before);
    const auto check = dm->ADOC1.scalar(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(check->toText(), QStringLiteral("ok"));
    // Compaction leaves neither a temporary database nor its log files behind.
    EXPECT_FALSE(QFileInfo::exists(db.path() + QStringLiteral(".tmp")));
    EXPECT_TRUE(DataFiles::logFiles(db.path() + QStringLiteral(".tmp")).isEmpty());
}

TEST_F(StagesTest, BackupsTakenWhileAnotherProgramWritesAreWholeAndNeverRefused)
{
    const qint64 goods0 = count(dm->ADOC1, QStringLiteral("select count(*) from sp"));
    const qint64 suppliers0 = suppliers();
    QProcess writer;
    // The writer gets the database path and a count of 300. It prints "ready" before it starts
    // writing, so every backup below overlaps its writes.
    writer.start(QStringLiteral(DATA_WRITER), {db.path(), QStringLiteral("300")});
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(writer.waitForReadyRead(20000));
    ASSERT_EQ(writer.readLine().trimmed(), QByteArray("ready"));

    qint64 last = -1;
    int taken = 0;
    // Takes at most 30 backups while the writer still runs.
    for (; taken < 30 && writer.state() == QProcess::Running; ++taken) {
        const QString path = QDir(backups).filePath(QStringLiteral("live%1.bak").arg(taken));
        const DataFiles::Result r = DataFiles::backup(dm->ADOC1, path);
        ASSERT_TRUE(r.ok) << taken << ": " << r.detail.toStdString();
        ASSERT_TRUE(DataFiles::checkFile(path, true).ok()) << taken;
        Connection b(path);
        b.setUpgradeOnOpen(false);
        // Each of the writer's transactions adds a supplier and a goods row:
        // a copy holds both or neither.
        const qint64 s = count(b, QStringLiteral("select count(*) from ghs")) - suppliers0;
        const qint64 g = count(b, QStringLiteral("select count(*) from sp")) - goods0;
        EXPECT_EQ(s, g) << taken;
        EXPECT_GE(s, last);
        last = s;
    }
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0);
    EXPECT_TRUE(writer.readAll().contains("done"));
    EXPECT_GT(taken, 0);
    // The last one holds every row.
    const QString path = QDir(backups).filePath(QStringLiteral("after.bak"));
    // Once the writer has finished, a last backup has no log files beside it and holds all 300 of
    // its transactions.
    ASSERT_TRUE(DataFiles::backup(dm->ADOC1, path).ok);
    EXPECT_TRUE(DataFiles::logFiles(path).isEmpty());
    Connection b(path);
    b.setUpgradeOnOpen(false);
    EXPECT_EQ(count(b, QStringLiteral("select count(*) from ghs")) - suppliers0, 300);
}

} // namespace

#include "test_stages.moc"
