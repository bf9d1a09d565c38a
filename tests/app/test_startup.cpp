// From launch to the logged-in main window.
#include "shellfixture.h"

#include "app/Udaohang1.h"
#include "admin/Uhuifu1.h"
#include "app/filecheck.h"
#include "app/startup.h"
#include "core/tracelog.h"
#include "db/migrations.h"
#include "support/damage.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class StartupTest : public ::testing::Test
{
protected:
    // Clearing the handler keeps a test's login or dialog automation from reaching the next test.
    void TearDown() override { Modal::setHandler({}); }

    // A start-up over `folder` that records the splash wait.
    std::unique_ptr<Startup> startup(const QString &folder)
    {
        auto s = std::make_unique<Startup>(folder);
        // Each requested splash wait is recorded in milliseconds rather than slept, so the
        // good-start test can check its length.
        s->setWait([this](int ms) { waits << ms; });
        return s;
    }

    QString databaseIn(const QTemporaryDir &dir) const
    {
        // The database file name joined to the folder, the path run opens and the tests prepare or
        // inspect.
        return QDir(dir.path()).filePath(Startup::databaseFileName());
    }

    QList<int> waits;
    MsgRecorder msgs;
};

TEST_F(StartupTest, AMissingFileEndsTheProgramWithTheErrorAndCreatesNothing)
{
    QTemporaryDir dir;
    bool dialogShown = false;
    Modal::setHandler([&](QDialog &) {
        dialogShown = true;
        return int(QDialog::Rejected);
    });
    // The folder is empty, so the file is missing. The run ends before any dialog and before the
    // data module or main window exists, and the folder stays empty, so no new database is
    // created.
    auto s = startup(dir.path());
    EXPECT_EQ(s->run(), Startup::Result::DatabaseFailed);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(s->mainWindow(), nullptr);
    EXPECT_EQ(DM1, nullptr);
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Error);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("数据库文件丢失，软件无法运行，请重新复制本软件！"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(StartupTest, AReadOnlyFileSaysSoAndIsNotCalledMissing)
{
    TempDb db;
    // The connection is closed before copying so that the copy holds the whole database.
    db.connection().close();
    QTemporaryDir dir;
    const QString path = databaseIn(dir);
    ASSERT_TRUE(QFile::copy(db.path(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // The administrator writes files without write permission: the file is
    // made unchangeable for the test, and changeable again after it.
    bool immutable = false;
    // If the file can still be opened for writing despite read-only permissions, the immutable
    // flag is tried; if that also fails the test is skipped, since there is no way to make the
    // file unwritable.
    if (QFile probe(path); probe.open(QIODevice::ReadWrite)) {
        probe.close();
        immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
        if (!immutable)
            GTEST_SKIP() << "this user writes read-only files and cannot make one unchangeable";
    }
    // The guard removes the immutable flag on every exit path, so the temporary folder can delete
    // the file.
    const auto changeable = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    });
    auto s = startup(dir.path());
    EXPECT_EQ(s->run(), Startup::Result::DatabaseFailed);
    EXPECT_EQ(DM1, nullptr);
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("错误"));
    // The read-only file must get its own text, not the missing-file message.
    EXPECT_EQ(msgs.messages[0].text, Startup::databaseReadOnlyText());
    EXPECT_TRUE(msgs.messages[0].text.contains(QStringLiteral("只读")));
}

TEST_F(StartupTest, ARunThatEndedAbnormallyIsReportedWithTheLogsPlaceFirst)
{
    TempDb db;
    Modal::setHandler([&](QDialog &d) {
        auto &login = static_cast<TFdl1 &>(d);
        login.ComboBox1->setCurrentIndex(login.ComboBox1->findText(QStringLiteral("系统管理员")));
        login.Edit1->setText(QStringLiteral("888888"));
        login.SpeedButton1->click();
        return int(QDialog::Rejected);
    });
    const QString log = QDir(db.folder()).filePath(QStringLiteral("运行记录.log"));
    for (bool abnormal : {true, false}) {
        SCOPED_TRACE(abnormal);
        msgs.clear();
        auto s = startup(db.folder());
        // The same login runs twice: after an abnormal previous run a single warning leads with
        // its notice and names the log path in native separators; after a normal run nothing is
        // shown.
        s->setLastRun(abnormal, log);
        ASSERT_EQ(s->run(), Startup::Result::Running);
        if (!abnormal) {
            EXPECT_TRUE(msgs.messages.empty());
            continue;
        }
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("警告"));
        EXPECT_TRUE(msgs.messages[0].text.startsWith(QStringLiteral("上次运行没有正常结束")));
        EXPECT_TRUE(msgs.messages[0].text.contains(QDir::toNativeSeparators(log)));
    }
}

TEST_F(StartupTest, ADamagedOrForeignFileSaysSoOffersTheRestoreAndIsLeftAsItWas)
{
    TempDb good;
    // A shop's file with more members than one page holds.
    const qint64 pagesBefore = Damage::pageCount(good.connection());
    Transaction tx(good.connection());
    // Four hundred members with long names spread the member table over many pages, so its root
    // page and the index root are separate from page 1. The page-count check below confirms the
    // file grew by more than four pages.
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(good.connection().exec(
            QStringLiteral("insert into kh (bm, mc, dj, ztbj) values (:bm, :mc, '无卡顾客', '可用')"),
            {{":bm", QString::number(10000 + i)}, {":mc", QStringLiteral("会员%1号，住在很长很长的一条街上").arg(i)}}));
    ASSERT_TRUE(tx.commit());
    const qint64 memberRoot = Damage::rootPage(good.connection(), QStringLiteral("kh"));
    const auto index = good.connection().scalar(
        QStringLiteral("select rootpage from sqlite_master where name = 'ix_yhsz_yhmc'"));
    // A missing index gives 0, and the index case then fails its own check rather than damaging
    // page 0.
    const qint64 indexRoot = index ? index->toInteger() : 0;
    ASSERT_GT(Damage::pageCount(good.connection()), pagesBefore + 4);
    good.connection().close();

    struct Case
    {
        const char *what;
        std::function<void(const QString &)> prepare;
    };
    const Case cases[] = {
        {"no database at all",
         [](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         }},
        {"an empty file",
         [](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        {"another key: the salt of the first page differs",
         [&](const QString &path) {
             ASSERT_TRUE(QFile::copy(good.path(), path));
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // Only the first 16 bytes are overwritten; everything else is the good file.
             f.write(QByteArray(16, '\x5a'));
         }},
        {"the first page damaged", [&](const QString &path) {
             ASSERT_TRUE(QFile::copy(good.path(), path));
             ASSERT_TRUE(Damage::page(path, 1));
         }},
        {"the member table's root page damaged", [&](const QString &path) {
             ASSERT_TRUE(QFile::copy(good.path(), path));
             ASSERT_TRUE(Damage::page(path, memberRoot));
         }},
        {"an index's root page damaged", [&](const QString &path) {
             ASSERT_TRUE(QFile::copy(good.path(), path));
             ASSERT_GT(indexRoot, 0);
             ASSERT_TRUE(Damage::page(path, indexRoot));
         }},
        {"everything after the first kilobyte zeroed", [&](const QString &path) {
             ASSERT_TRUE(QFile::copy(good.path(), path));
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(1024));
             // Zeros are written from offset 1024, for the length of the whole file, so no page
             // after the first kilobyte keeps its content.
             f.write(QByteArray(f.size(), '\x00'));
         }},
        {"the shop table is gone", [&](const QString &path) {
             ASSERT_TRUE(QFile::copy(good.path(), path));
             // The copy is made writable before opening so the connection can carry out the drop.
             QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
             Connection c(path);
             ASSERT_TRUE(c.open());
             ASSERT_TRUE(c.exec(QStringLiteral("drop table danwei")));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        c.prepare(databaseIn(dir));
        // The prepared bytes are kept to prove afterwards that the failed start left them
        // untouched.
        QFile file(databaseIn(dir));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        msgs.clear();
        // Declining the restore means the run ends at the damage message with no restore dialog.
        msgs.answers = {Msg::Answer::No}; // no restore now
        bool dialogShown = false;
        Modal::setHandler([&](QDialog &) {
            dialogShown = true;
            return int(QDialog::Rejected);
        });
        auto s = startup(dir.path());
        EXPECT_EQ(s->run(), Startup::Result::DatabaseFailed);
        EXPECT_FALSE(dialogShown);
        EXPECT_EQ(s->mainWindow(), nullptr);
        EXPECT_EQ(DM1, nullptr);
        ASSERT_EQ(msgs.messages.size(), 1u);
        const Msg::Message &m = msgs.messages[0];
        EXPECT_EQ(m.caption, QStringLiteral("错误"));
        EXPECT_EQ(m.icon, Msg::Icon::Error);
        // Every case must get the same Yes/No damage message offering the restore, never the
        // missing-file text, and no file may appear beside the database.
        EXPECT_EQ(m.buttons, Msg::Buttons::YesNo);
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("数据库文件“REDIrid1.mdb”已损坏，或不是本软件的数据文件")))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("数据备份库")));
        EXPECT_TRUE(m.text.endsWith(QStringLiteral("要现在恢复数据库吗？")));
        // Never the advice to copy the program again over the shop's file.
        EXPECT_NE(m.text, Startup::databaseMissingText());
        // The file stays as it was, and nothing appears beside it.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == before);
        file.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{Startup::databaseFileName()});
    }
}

TEST_F(StartupTest, ADamagedFileIsRestoredFromABackupAndTheProgramGoesOnToTheLogin)
{
    TempDb db;
    // The shop name is changed before the file becomes the backup, so the window title later
    // proves the data came from the backup.
    ASSERT_TRUE(db.connection().exec(QStringLiteral("update danwei set mczc = '备份里的店'")));
    db.connection().close();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("数据备份库")));
    const QString backup = QDir(dir.path()).filePath(QStringLiteral("数据备份库/ZUD20260301.bak"));
    ASSERT_TRUE(QFile::copy(db.path(), backup));
    ASSERT_TRUE(QFile::copy(db.path(), databaseIn(dir)));
    // The copy is made writable so the damage helper can overwrite page 2 in place.
    QFile::setPermissions(databaseIn(dir), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Damage::page(databaseIn(dir), 2));
    QFile damaged(databaseIn(dir));
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    const QByteArray damagedBytes = damaged.readAll();
    damaged.close();

    QStringList dialogs;
    Modal::setHandler([&](QDialog &d) {
        dialogs << d.objectName();
        // The restore dialog comes first and is given the backup path; any other dialog is treated
        // as the login.
        if (auto *restore = qobject_cast<TFhuifu1 *>(&d)) {
            restore->Edit1->setText(backup);
            restore->BitBtn1->click();
            return int(QDialog::Rejected); // the dialog closed itself on success
        }
        auto &login = static_cast<TFdl1 &>(d);
        login.ComboBox1->setCurrentIndex(login.ComboBox1->findText(QStringLiteral("系统管理员")));
        login.Edit1->setText(QStringLiteral("888888"));
        login.SpeedButton1->click();
        return int(QDialog::Rejected);
    });
    auto s = startup(dir.path());
    ASSERT_EQ(s->run(), Startup::Result::Running);
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("TFhuifu1"), QStringLiteral("TFdl1")}));
    // Asked first, then the restore's own question and its report.
    ASSERT_EQ(msgs.messages.size(), 3u);
    EXPECT_EQ(msgs.messages[0].buttons, Msg::Buttons::YesNo);
    EXPECT_EQ(msgs.messages[1].text, QStringLiteral("真的要恢复数据库吗？"));
    EXPECT_TRUE(msgs.messages[2].text.startsWith(QStringLiteral("数据库恢复成功！"))) << msgs.lastText().toStdString();
    EXPECT_EQ(s->mainWindow()->windowTitle(), QStringLiteral("Darudov软件__美容美发版 - 备份里的店"));
    // The damaged file is kept for a technician beside the backups.
    const QStringList kept = QDir(QDir(dir.path()).filePath(QStringLiteral("数据备份库")))
                                 .entryList({QStringLiteral("REDIrid1-恢复前-*.bak")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(QDir(dir.path()).filePath(QStringLiteral("数据备份库/") + kept[0]));
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(keptFile.readAll() == damagedBytes);
}

TEST_F(StartupTest, ARestoreCancelledOrRefusedEndsTheProgramWithTheFileAsItWas)
{
    TempDb db;
    db.connection().close();
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(db.path(), databaseIn(dir)));
    QFile::setPermissions(databaseIn(dir), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Damage::page(databaseIn(dir), 2));
    // Not a backup of this program.
    const QString junk = QDir(dir.path()).filePath(QStringLiteral("junk.bak"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'j'));
    }
    QFile file(databaseIn(dir));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    Modal::setHandler([&](QDialog &d) {
        auto &restore = dynamic_cast<TFhuifu1 &>(d);
        restore.Edit1->setText(junk);
        // After the refusal the dialog must still be open, so the cancel button can end it; the
        // run then fails with the damaged file unchanged.
        restore.BitBtn1->click(); // refused: the dialog stays open
        EXPECT_TRUE(restore.isVisible());
        restore.BitBtn2->click(); // 取消
        return int(QDialog::Rejected);
    });
    auto s = startup(dir.path());
    EXPECT_EQ(s->run(), Startup::Result::DatabaseFailed);
    EXPECT_EQ(DM1, nullptr);
    QStringList texts = msgs.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1], QStringLiteral("真的要恢复数据库吗？"));
    EXPECT_EQ(texts[2], QStringLiteral("不是本软件的数据备份文件，或文件已损坏，不能恢复！"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before);
}

TEST_F(StartupTest, AFileOfANewerVersionEndsTheProgramSayingSoAndStaysAsItWas)
{
    TempDb db;
    // Setting user_version one above the current migration version marks the file as written by a
    // newer release.
    ASSERT_TRUE(db.connection().exec(
        QStringLiteral("pragma user_version = %1").arg(Migrations::currentVersion() + 1)));
    db.connection().close();
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(db.path(), databaseIn(dir)));
    QFile file(databaseIn(dir));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    bool loginShown = false;
    Modal::setHandler([&](QDialog &) {
        loginShown = true;
        return int(QDialog::Rejected);
    });
    auto s = startup(dir.path());
    EXPECT_EQ(s->run(), Startup::Result::DatabaseFailed);
    EXPECT_FALSE(loginShown);
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("数据文件的版本比本软件新，请使用新版本的软件打开！"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // No login, an unchanged file and no other entry beside it: nothing was migrated or backed up
    // before the refusal.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{Startup::databaseFileName()});
}

TEST_F(StartupTest, GoodDatabaseLeadsThroughTheLoginToTheMainWindow)
{
    TempDb db;
    QStringList openAtLogin;
    bool settingsOpen = false;
    bool mainHidden = false;
    Modal::setHandler([&](QDialog &d) {
        auto &login = static_cast<TFdl1 &>(d);
        EXPECT_EQ(login.windowTitle(), QStringLiteral("用户登录"));
        // The shop settings are open; the shared queries are closed but for
        // the operator list of this window.
        settingsOpen = DM1->ATdanwei1.isOpen();
        for (Dataset *q : DM1->sharedQueries())
            if (q->isOpen())
                openAtLogin << q->objectName();
        mainHidden = Fmain1 && !Fmain1->isVisible();
        login.ComboBox1->setCurrentIndex(login.ComboBox1->findText(QStringLiteral("系统管理员")));
        login.Edit1->setText(QStringLiteral("888888"));
        login.SpeedButton1->click();
        return int(QDialog::Rejected);
    });
    auto s = startup(db.folder());
    ASSERT_EQ(s->run(), Startup::Result::Running);
    // One wait, for what is left of the splash's second after the database
    // was opened and checked.
    ASSERT_EQ(waits.size(), 1);
    EXPECT_LE(waits[0], 1000);
    EXPECT_GE(waits[0], 0);
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_TRUE(settingsOpen);
    EXPECT_EQ(openAtLogin, QStringList{QStringLiteral("AQyhsz1")});
    EXPECT_TRUE(mainHidden);

    TFmain1 *w = s->mainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Fmain1, w);
    EXPECT_EQ(DM1, s->dataModule());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Darudov软件__美容美发版 - 示例美容美发店"));
    EXPECT_EQ(w->STyhm->text(), QStringLiteral("系统管理员"));
    // The navigation chart is open from the start.
    EXPECT_NE(MdiChildren::find<TFdaohang1>(w->mdiArea()), nullptr);
    EXPECT_TRUE(w->action(QStringLiteral("N806"))->isChecked());
    EXPECT_EQ(w->programFolder(), db.folder());

    // The whole file is read after the login, and a sound one says nothing.
    ASSERT_NE(s->fileCheck(), nullptr);
    // The check runs in the background after the login; waiting up to 60 s and then processing
    // events delivers any report it queued before messages are checked.
    ASSERT_TRUE(s->fileCheck()->wait(60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(s->fileCheck()->outcome(), FileCheck::Outcome::Sound) << s->fileCheck()->detail().toStdString();
    EXPECT_TRUE(msgs.messages.empty());
}

// A damaged page past the roots of the tables does not hold up the login: the
// read of every page finds it after the login, in the background, and says
// so as a window says the damage it meets, in the run log too.
TEST_F(StartupTest, APageDamagedFurtherInReachesTheLoginAndTheCheckAfterItReportsTheDamage)
{
    TempDb good;
    Transaction tx(good.connection());
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(good.connection().exec(
            QStringLiteral("insert into kh (bm, mc, dj, ztbj) values (:bm, :mc, '无卡顾客', '可用')"),
            {{":bm", QString::number(10000 + i)}, {":mc", QStringLiteral("会员%1号，住在很长很长的一条街上").arg(i)}}));
    ASSERT_TRUE(tx.commit());
    const qint64 lastPage = Damage::pageCount(good.connection());
    // The checkpoint moves every page from the write-ahead log into the main file, so the copy
    // holds the last page the damage targets.
    ASSERT_TRUE(good.connection().exec(QStringLiteral("pragma wal_checkpoint(truncate)")));
    good.connection().close();
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(good.path(), databaseIn(dir)));
    QFile::setPermissions(databaseIn(dir), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Damage::page(databaseIn(dir), lastPage));
    QTemporaryDir logFolder;
    // The run log writes to a temporary folder; the guard finishes it if the test leaves early.
    TraceLog::start(logFolder.path());
    auto logDone = qScopeGuard([] { TraceLog::finish(); });

    auto s = startup(dir.path());
    bool checkBeforeLogin = true;
    Modal::setHandler([&](QDialog &d) {
        // At login time no file check exists yet, so the damaged last page cannot delay the login.
        checkBeforeLogin = s->fileCheck() != nullptr;
        auto &login = static_cast<TFdl1 &>(d);
        login.ComboBox1->setCurrentIndex(login.ComboBox1->findText(QStringLiteral("系统管理员")));
        login.Edit1->setText(QStringLiteral("888888"));
        login.SpeedButton1->click();
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(s->run(), Startup::Result::Running);
    EXPECT_FALSE(checkBeforeLogin);
    EXPECT_TRUE(s->mainWindow()->isVisible());
    EXPECT_TRUE(msgs.messages.empty());

    ASSERT_NE(s->fileCheck(), nullptr);
    ASSERT_TRUE(s->fileCheck()->wait(60000));
    EXPECT_EQ(s->fileCheck()->outcome(), FileCheck::Outcome::Damaged);
    // Events are processed so that the check's result reaches the message handler on this thread.
    QCoreApplication::processEvents();
    ASSERT_EQ(msgs.messages.size(), 1u);
    const Msg::Message &m = msgs.messages[0];
    EXPECT_EQ(m.caption, QStringLiteral("错误"));
    EXPECT_EQ(m.icon, Msg::Icon::Error);
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("数据读取失败：数据文件已损坏"))) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains(QStringLiteral("数据备份库")));
    EXPECT_TRUE(m.text.contains(QStringLiteral("恢复数据库")));
    // The shop goes on working meanwhile; the file is left as it was.
    EXPECT_TRUE(s->mainWindow()->isVisible());

    // The guard is dismissed and the log finished explicitly so that the file is complete before
    // it is read.
    logDone.dismiss();
    TraceLog::finish();
    QFile log(QDir(logFolder.path()).filePath(TraceLog::fileName()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("[错误] 数据读取失败：数据文件已损坏")));
}

// On a server there is no file to read through: nothing follows the login.
TEST(StartupOnEitherEngine, TheWholeFileIsReadAfterTheLoginAndNothingOnAServer)
{
    TempDb db;
    MsgRecorder msgs;
    Modal::setHandler([&](QDialog &d) {
        auto &login = static_cast<TFdl1 &>(d);
        login.ComboBox1->setCurrentIndex(login.ComboBox1->findText(QStringLiteral("系统管理员")));
        login.Edit1->setText(QStringLiteral("888888"));
        login.SpeedButton1->click();
        return int(QDialog::Rejected);
    });
    // Outside a fixture, the handler is reset by this guard on every exit path.
    auto reset = qScopeGuard([] { Modal::setHandler({}); });
    Startup s(db.folder());
    s.setWait([](int) {});
    // The database source comes from TempDb, which may be a file or a server; only a file source
    // gets a background file check.
    s.setDatabaseSource(db.path());
    ASSERT_EQ(s.run(), Startup::Result::Running);
    if (Connection::isServerSource(db.path())) {
        EXPECT_EQ(s.fileCheck(), nullptr);
    } else {
        ASSERT_NE(s.fileCheck(), nullptr);
        ASSERT_TRUE(s.fileCheck()->wait(60000));
        EXPECT_EQ(s.fileCheck()->outcome(), FileCheck::Outcome::Sound);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(msgs.messages.empty());
}

} // namespace
