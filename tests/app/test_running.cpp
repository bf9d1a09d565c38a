// The program among others on the same data: it announces itself while it
// runs, asks before it closes any window at exit, tells a locked file from a
// damaged one, and warns about a file on a network share.
#include "shellfixture.h"

#include "app/startup.h"
#include "db/tills.h"
#include "sales/Utjxsd1.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// The administrator's name serves twice: as the login entry the tests pick, and as the operator
// value expected in the presence row.
const QString Admin = QStringLiteral("系统管理员");

qint64 count(Connection &c, const QString &sql, const Bindings &b = {})
{
    const auto v = c.scalar(sql, b);
    // A missing result becomes -1, so a failed query can never pass for an expected count of zero
    // or more.
    return v ? v->toInteger() : -1;
}

// A child window that will not close (an edit it cannot leave).
class StubbornChild : public QWidget
{
    Q_OBJECT
protected:
    // Ignoring the close event keeps this child open, so the MDI area cannot close all its
    // children and the main window's exit is stopped.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

class ExitTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // One product with barcode A001 is enough for a scan in the till to add exactly one
        // pending line.
        ASSERT_TRUE(db.connection().exec(
            QStringLiteral("insert into sp (lb, txm, ppgg, dw, xj, kcsl, kcjg, kcje, jfjs, ztbj) values "
                           "('洗护类', 'A001', '洗发水', '瓶', 1000000, 100000, 400000, 4000000, 1000, '打折')")));
    }

    // The till opened from the menu with one line scanned and not saved.
    TFtjxsd1 *tillWithALine(TFmain1 &w)
    {
        // The menu action N302 opens the till as an MDI child; MdiChildren::find then locates it
        // among the area's windows.
        w.choose(QStringLiteral("N302"));
        auto *till = MdiChildren::find<TFtjxsd1>(w.mdiArea());
        EXPECT_NE(till, nullptr);
        if (!till)
            return nullptr;
        // Typing the barcode and pressing Return scans it, which writes a line flagged 'dz' that
        // pendingLines counts before any save.
        QTest::keyClicks(till->txm, QStringLiteral("A001"));
        QTest::keyClick(till->txm, Qt::Key_Return);
        EXPECT_EQ(pendingLines(), 1);
        return till;
    }

    // Counts the lines flagged 'dz' in xsglc, i.e. scanned but not yet saved; the exit test checks
    // this before and after the till's clean-up.
    qint64 pendingLines() { return count(db.connection(), QStringLiteral("select count(*) from xsglc where bj='dz'")); }
};

TEST_F(ExitTest, TheQuestionComesFirstCancelKeepsTheTillAndItsLineOkClosesItThroughItsCleanUp)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    TFtjxsd1 *till = tillWithALine(w);
    ASSERT_NE(till, nullptr);
    // The QPointer turns null once the till is deleted, so the handler can tell at each question
    // whether the till still exists.
    QPointer<TFtjxsd1> alive(till);

    // What stood open when each question was asked.
    struct Asked
    {
        QString text;
        bool tillOpen;
        qint64 lines;
    };
    std::vector<Asked> asked;
    std::deque<Msg::Answer> answers{Msg::Answer::Cancel};
    // Each question is recorded with the till's state and the pending line count at that moment;
    // answers are taken from the front of the queue, and No is given once the queue is empty.
    Msg::setHandler([&](const Msg::Message &m) {
        asked.push_back({m.text, !alive.isNull() && alive->isVisible(), pendingLines()});
        const Msg::Answer a = answers.empty() ? Msg::Answer::No : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    });

    // With Cancel as the only answer, exactly one question is asked, and the main window, the till
    // and its unsaved line all remain.
    w.close();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("确定要退出本系统吗？"));
    EXPECT_TRUE(asked[0].tillOpen);
    EXPECT_TRUE(w.isVisible());
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(alive->isVisible());
    EXPECT_EQ(alive->lines().recordCount(), 1);
    EXPECT_EQ(pendingLines(), 1);

    asked.clear();
    // Ok confirms the exit and No declines the backup. The second record shows the till already
    // gone with zero pending lines, so the till's own clean-up runs between the two questions.
    answers = {Msg::Answer::Ok, Msg::Answer::No};
    w.close();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].tillOpen);
    // By the backup question the till has closed and taken its line away.
    EXPECT_EQ(asked[1].text, QStringLiteral("退出时需要备份数据吗？"));
    EXPECT_FALSE(asked[1].tillOpen);
    EXPECT_EQ(asked[1].lines, 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(pendingLines(), 0);
}

TEST_F(ExitTest, AChildWindowThatWillNotCloseStopsTheExitBeforeTheBackupQuestion)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    auto *stubborn = w.openChild<StubbornChild>();
    // Ok confirms the exit, but the child ignores its close, so only the exit question is asked
    // and the same child is still found in the area.
    msgs.answers = {Msg::Answer::Ok};
    w.close();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("确定要退出本系统吗？")});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(MdiChildren::find<StubbornChild>(w.mdiArea()), stubborn);
}

class RunningTest : public ::testing::Test
{
protected:
    // The modal handler is cleared so no later test meets an automatic login, and the busy timeout
    // goes back to 5000 ms because the lock test lowers it to 100.
    void TearDown() override
    {
        Modal::setHandler({});
        Connection::setBusyTimeout(5000);
    }

    // Logs in as the administrator whenever the login window comes.
    void logInAsAdministrator()
    {
        // Clicking the login button decides the outcome, not the value returned: the cancel test
        // below returns Accepted yet ends in LoginCancelled.
        Modal::setHandler([](QDialog &d) {
            auto &login = static_cast<TFdl1 &>(d);
            login.ComboBox1->setCurrentIndex(login.ComboBox1->findText(Admin));
            login.Edit1->setText(QStringLiteral("888888"));
            login.SpeedButton1->click();
            return int(QDialog::Rejected);
        });
    }

    std::unique_ptr<Startup> startup(const QString &folder)
    {
        auto s = std::make_unique<Startup>(folder);
        // A no-op wait removes the splash delay. The probe returns 0xEF53, which the table in
        // NetworkFileSystem lists as not a network file system, so no warning appears unless a
        // test replaces the probe.
        s->setWait([](int) {});
        s->setFileSystemProbe([](const QString &) { return qint64(0xEF53); });
        return s;
    }

    MsgRecorder msgs;
};

TEST_F(RunningTest, TheProgramAnnouncesItselfRefreshesItsRowAndTakesItAwayAtTheEnd)
{
    TempDb db;
    Connection &c = db.connection();
    // A row left by a program of this computer that ended without taking it
    // away: no lock stands behind it.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into syj (jqm, jc, czy, kssj, zhsj) values "
                                      "(:jqm, 1, '离开的', '2024-01-01 08:00:00', '2024-01-01 08:00:00')"),
                       {{":jqm", Tills::computerName()}}));
    // The old row carries this computer's name but no lock stands behind it, so run removes it;
    // the count for its operator drops to zero.
    logInAsAdministrator();
    auto s = startup(db.folder());
    ASSERT_EQ(s->run(), Startup::Result::Running);
    EXPECT_TRUE(msgs.messages.empty());

    Tills::Presence *self = Tills::current();
    ASSERT_NE(self, nullptr);
    ASSERT_TRUE(self->isStarted());
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from syj where czy='离开的'")), 0);
    // After the login the row names the operator; the heartbeat keeps it recent.
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from syj where id=:id and czy=:czy and jc=:jc and jqm=:jqm"),
                    {{":id", self->id()},
                     {":czy", Admin},
                     {":jc", qint64(QCoreApplication::applicationPid())},
                     {":jqm", Tills::computerName()}}),
              1);
    auto *timer = s->mainWindow()->findChild<QTimer *>(QStringLiteral("Timer2"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), Tills::HeartbeatInterval);
    // The row is backdated and its operator cleared; a single heartbeat must restore a newer time
    // and the administrator's name, proving it writes both.
    ASSERT_TRUE(c.exec(QStringLiteral("update syj set zhsj='2000-01-01 00:00:00', czy='' where id=:id"),
                       {{":id", self->id()}}));
    s->mainWindow()->heartbeat();
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from syj where id=:id and zhsj>'2000-01-01 00:00:00' and czy=:czy"),
                    {{":id", self->id()}, {":czy", Admin}}),
              1);
    // Another program sees it running, by its lock.
    {
        // A second presence on its own connection must find exactly one other program, this one,
        // by its lock; it stops itself so that only this program's row is left.
        Tills::Presence other;
        Connection c2(db.path());
        ASSERT_TRUE(other.start(c2));
        const auto others = Tills::others(c2, other.id());
        ASSERT_TRUE(others.has_value());
        ASSERT_EQ(others->size(), 1u);
        EXPECT_EQ(others->front().id, self->id());
        other.stop(c2);
    }

    const qint64 id = self->id();
    // Ok to exit and No to the backup; closing the window deletes this program's row, and no other
    // program is then seen on the file.
    msgs.answers = {Msg::Answer::Ok, Msg::Answer::No};
    s->mainWindow()->close();
    EXPECT_FALSE(s->mainWindow()->isVisible());
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from syj where id=:id"), {{":id", id}}), 0);
    EXPECT_FALSE(Tills::anyOtherProgram(db.path()));
}

TEST_F(RunningTest, ALoginCancelledTakesTheRowAwayToo)
{
    TempDb db;
    Modal::setHandler([](QDialog &d) {
        static_cast<TFdl1 &>(d).SpeedButton2->click();
        return int(QDialog::Accepted);
    });
    auto s = startup(db.folder());
    ASSERT_EQ(s->run(), Startup::Result::LoginCancelled);
    // While the Startup object lives its row remains even after the login is cancelled; destroying
    // it through s.reset() removes the row.
    EXPECT_EQ(count(db.connection(), QStringLiteral("select count(*) from syj")), 1);
    s.reset();
    EXPECT_EQ(count(db.connection(), QStringLiteral("select count(*) from syj")), 0);
    EXPECT_FALSE(Tills::anyOtherProgram(db.path()));
}

TEST_F(RunningTest, AFileLockedByAnotherProgramIsSaidSoAndNeverOfferedARestore)
{
    TempDb db;
    // Closing the test's own connection first ensures the bytes read next are the complete file on
    // disk, to compare after the failed start.
    db.connection().close();
    const QByteArray before = [&] {
        QFile f(db.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // With a 100 ms busy timeout the start-up gives up quickly on the locked file instead of
    // waiting.
    Connection::setBusyTimeout(100);
    // Another program takes the file for itself and keeps it.
    Connection holder(db.path());
    ASSERT_TRUE(holder.open()) << holder.errorText().toStdString();
    // Exclusive locking mode plus an open transaction keeps the file locked until the rollback;
    // the probe connection confirms the lock is reported as Busy.
    ASSERT_TRUE(holder.exec(QStringLiteral("pragma locking_mode = exclusive")));
    Transaction hold(holder);
    ASSERT_TRUE(hold.isActive());
    {
        Connection probe(db.path());
        ASSERT_FALSE(probe.open());
        ASSERT_EQ(probe.error(), Connection::Error::Busy);
    }

    bool dialogShown = false;
    // Any dialog, whether login or restore, would set the flag; a locked file must end the start
    // before either.
    Modal::setHandler([&](QDialog &) {
        dialogShown = true;
        return int(QDialog::Rejected);
    });
    auto s = startup(db.folder());
    EXPECT_EQ(s->run(), Startup::Result::DatabaseFailed);
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(msgs.messages[0].buttons, Msg::Buttons::Ok);
    EXPECT_EQ(msgs.messages[0].text, Startup::databaseBusyText());
    EXPECT_FALSE(msgs.messages[0].text.contains(QStringLiteral("已损坏，")));
    EXPECT_FALSE(msgs.messages[0].text.contains(QStringLiteral("恢复")));
    // Releasing the lock lets the second start below succeed on the unchanged file.
    hold.rollback();
    holder.close();
    // Nothing was written, nothing was kept aside.
    QFile f(db.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QDir(db.folder()).exists(QStringLiteral("数据备份库")));

    // Once the other program lets go, the program starts.
    msgs.clear();
    logInAsAdministrator();
    auto again = startup(db.folder());
    EXPECT_EQ(again->run(), Startup::Result::Running);
    EXPECT_TRUE(msgs.messages.empty());
}

TEST(NetworkFileSystem, NfsSmbAndCifsAreNetworkFileSystems)
{
    const struct
    {
        qint64 type;
        bool network;
    } cases[] = {
        {0x6969, true},      // NFS
        {0x517B, true},      // SMB
        {0xFE534D42, true},  // SMB2
        {0xFF534D42, true},  // CIFS
        {0xEF53, false},     // ext2/3/4
        {0x58465342, false}, // XFS
        {0x01021994, false}, // tmpfs
        {0x9123683E, false}, // Btrfs
        {0, false},          // unknown
    };
    // On failure the type is printed in hex to match the table's notation.
    for (const auto &c : cases)
        EXPECT_EQ(Startup::isNetworkFileSystem(c.type), c.network) << std::hex << c.type;
}

TEST_F(RunningTest, AFileOnANetworkShareIsWarnedAboutOnceAndTheProgramGoesOn)
{
    TempDb db;
    // Two network types and one local type; only the first two must produce the warning.
    for (const qint64 type : {qint64(0x6969), qint64(0xFF534D42), qint64(0xEF53)}) {
        SCOPED_TRACE(type);
        msgs.clear();
        logInAsAdministrator();
        auto s = startup(db.folder());
        QStringList probed;
        // The probe replaces the default from startup() and records each path asked, which must be
        // exactly the database file in the folder.
        s->setFileSystemProbe([&](const QString &path) {
            probed << path;
            return type;
        });
        ASSERT_EQ(s->run(), Startup::Result::Running);
        EXPECT_EQ(probed, QStringList{QDir(db.folder()).filePath(Startup::databaseFileName())});
        if (!Startup::isNetworkFileSystem(type)) {
            EXPECT_TRUE(msgs.messages.empty());
            continue;
        }
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("警告"));
        EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Warning);
        EXPECT_EQ(msgs.messages[0].text, Startup::networkFileSystemText());
        EXPECT_TRUE(msgs.messages[0].text.contains(QStringLiteral("数据库服务器")));
        EXPECT_TRUE(s->mainWindow()->isVisible());
    }
}

TEST(NetworkFileSystem, TheProbeReadsTheFileSystemOfAFolder)
{
    QTemporaryDir dir;
    // An existing folder yields a non-zero type, while a path that does not exist yields 0, which
    // the table above treats as not a network file system.
    EXPECT_NE(Startup::fileSystemType(dir.path()), 0);
    EXPECT_EQ(Startup::fileSystemType(dir.filePath(QStringLiteral("没有/这个"))), 0);
}

} // namespace

#include "test_running.moc"
