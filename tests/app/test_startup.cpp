// From launch to the logged-in main window.
#include "shellfixture.h"

#include "app/Udaohang1.h"
#include "app/startup.h"
#include "db/migrations.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class StartupTest : public ::testing::Test
{
protected:
    void TearDown() override { Modal::setHandler({}); }

    // A start-up over `folder` that records the splash wait.
    std::unique_ptr<Startup> startup(const QString &folder)
    {
        auto s = std::make_unique<Startup>(folder);
        s->setWait([this](int ms) { waits << ms; });
        return s;
    }

    QString databaseIn(const QTemporaryDir &dir) const
    {
        return QDir(dir.path()).filePath(Startup::databaseFileName());
    }

    QList<int> waits;
    MsgRecorder msgs;
};

TEST_F(StartupTest, UnusableDatabaseEndsTheProgramWithTheErrorAndCreatesNothing)
{
    TempDb good;
    const std::function<void(const QString &)> spoil[] = {
        [](const QString &) {}, // no file
        [](const QString &path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        },
        [](const QString &path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // empty file
        },
        [&](const QString &path) { // another key: the salt of the first page differs
            ASSERT_TRUE(QFile::copy(good.path(), path));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(16, '\x5a'));
        },
        [&](const QString &path) { // damaged: a page in the middle overwritten
            ASSERT_TRUE(QFile::copy(good.path(), path));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(1024));
            f.write(QByteArray(f.size(), '\x00'));
        },
        [&](const QString &path) { // the shop table is gone
            ASSERT_TRUE(QFile::copy(good.path(), path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            Connection c(path);
            ASSERT_TRUE(c.open());
            ASSERT_TRUE(c.exec(QStringLiteral("drop table danwei")));
        },
    };
    int n = 0;
    for (const auto &prepare : spoil) {
        SCOPED_TRACE(++n);
        QTemporaryDir dir;
        prepare(databaseIn(dir));
        const bool existed = QFile::exists(databaseIn(dir));
        const qint64 size = QFileInfo(databaseIn(dir)).size();
        msgs.clear();
        bool loginShown = false;
        Modal::setHandler([&](QDialog &) {
            loginShown = true;
            return int(QDialog::Rejected);
        });
        auto s = startup(dir.path());
        EXPECT_EQ(s->run(), Startup::Result::DatabaseFailed);
        EXPECT_FALSE(loginShown);
        EXPECT_EQ(s->mainWindow(), nullptr);
        EXPECT_EQ(DM1, nullptr);
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("错误"));
        EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Error);
        EXPECT_EQ(msgs.messages[0].text, QStringLiteral("数据库文件丢失，软件无法运行，请重新复制本软件！"));
        // Never an empty database in its place.
        EXPECT_EQ(QFile::exists(databaseIn(dir)), existed);
        EXPECT_EQ(QFileInfo(databaseIn(dir)).size(), size);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), existed ? 1 : 0);
    }
}

TEST_F(StartupTest, AFileOfANewerVersionEndsTheProgramSayingSoAndStaysAsItWas)
{
    TempDb db;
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
    EXPECT_EQ(waits, QList<int>{1000});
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
}

TEST_F(StartupTest, CancelledLoginEndsTheProgram)
{
    TempDb db;
    Modal::setHandler([&](QDialog &d) {
        static_cast<TFdl1 &>(d).SpeedButton2->click();
        return int(QDialog::Accepted);
    });
    auto s = startup(db.folder());
    EXPECT_EQ(s->run(), Startup::Result::LoginCancelled);
    ASSERT_NE(s->mainWindow(), nullptr);
    EXPECT_FALSE(s->mainWindow()->isVisible());
    EXPECT_TRUE(msgs.messages.empty());
}

} // namespace
