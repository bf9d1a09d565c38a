// 数据库设置: where this computer's data lives, kept beside the shop's data.
#include "admin/Uqianyi1.h"
#include "admin/Usjksz1.h"
#include "admin/databasesetting.h"
#include "db/connection.h"
#include "support/application.h"
#include "support/msgrecorder.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder to hold the setting file and a MsgRecorder that collects
// message boxes. ensureApplication provides the Qt application that the widgets need.
class DatabaseSettingTest : public ::testing::Test
{
protected:
    void SetUp() override { TestSupport::ensureApplication(); }
    QTemporaryDir folder;
    MsgRecorder msgs;
};

// With no setting, read returns empty. A written server source reads back unchanged and parses
// into host, port, database and user. Writing an empty source makes read return empty again.
TEST_F(DatabaseSettingTest, TheSourceIsKeptForTheUserAloneAndReadBack)
{
    EXPECT_EQ(DatabaseSetting::read(folder.path()), QString());
    const QString address = QStringLiteral("postgresql://salon@192.168.1.10:5432/salon");
    ASSERT_TRUE(DatabaseSetting::write(folder.path(), address, nullptr));
    EXPECT_EQ(DatabaseSetting::read(folder.path()), address);
    // 0x0077 covers the group and other permission bits, so only the file's owner may read or
    // write it.
    EXPECT_EQ(QFile::permissions(DatabaseSetting::fileIn(folder.path())) & 0x0077, QFileDevice::Permissions());
    EXPECT_TRUE(Connection::isServerSource(address));
    const DatabaseSetting::Server s = DatabaseSetting::parse(address);
    EXPECT_EQ(s.host, QStringLiteral("192.168.1.10"));
    EXPECT_EQ(s.port, 5432);
    EXPECT_EQ(s.database, QStringLiteral("salon"));
    EXPECT_EQ(s.user, QStringLiteral("salon"));
    ASSERT_TRUE(DatabaseSetting::write(folder.path(), QString(), nullptr));
    EXPECT_EQ(DatabaseSetting::read(folder.path()), QString());
}

// The window opens on the file choice with the address field disabled, and choosing the server
// enables it. Saving first checks that an address is given and that the port is a number from 1 to
// 65535, writing nothing otherwise. BitBtn3 tests the connection.
TEST_F(DatabaseSettingTest, TheWindowChecksTheFieldsTestsTheServerAndSavesTheChoice)
{
    {
        TFsjksz1 w(nullptr, folder.path());
        EXPECT_TRUE(w.RadioButton1->isChecked());
        EXPECT_FALSE(w.Edit1->isEnabled());
        w.RadioButton2->setChecked(true);
        EXPECT_TRUE(w.Edit1->isEnabled());
        // A field missing: said, nothing written.
        w.BitBtn1->click();
        EXPECT_EQ(msgs.lastText(), QStringLiteral("服务器地址不可为空！"));
        EXPECT_FALSE(QFile::exists(DatabaseSetting::fileIn(folder.path())));
        w.Edit1->setText(QStringLiteral("127.0.0.1"));
        w.Edit2->setText(QStringLiteral("端口"));
        w.BitBtn1->click();
        EXPECT_EQ(msgs.lastText(), QStringLiteral("端口必须是1到65535之间的数字！"));
        // A server that does not answer: said in the operator's words.
        w.Edit2->setText(QStringLiteral("1"));
        w.BitBtn3->click();
        // Port 1 on the local machine gets no answer, so the message ends with
        // Connection::lostText.
        EXPECT_EQ(msgs.lastText(), QStringLiteral("连接失败：") + Connection::lostText());
        w.Edit2->setText(QStringLiteral("5432"));
        w.BitBtn1->click();
        EXPECT_EQ(msgs.lastText(), QStringLiteral("设置已保存，重新启动本软件后生效。"));
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }
    // The fields are saved as a postgresql source with user and database salon and the host and
    // port typed in.
    EXPECT_EQ(DatabaseSetting::read(folder.path()), QStringLiteral("postgresql://salon@127.0.0.1:5432/salon"));
    // Opened again it shows the server; back to the file, the setting goes.
    TFsjksz1 w(nullptr, folder.path());
    EXPECT_TRUE(w.RadioButton2->isChecked());
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("127.0.0.1"));
    // Saving with the file choice selected leaves no server source.
    w.RadioButton1->setChecked(true);
    w.BitBtn1->click();
    EXPECT_EQ(DatabaseSetting::read(folder.path()), QString());
}

} // namespace

namespace {

// TFqianyi1 moves this computer's file to a server. After the confirmation question, a server that
// does not answer gives 迁移失败 with the lost text, and no server source is saved. A window opened on
// a source that is already a server refuses at once.
TEST_F(DatabaseSettingTest, MovingToAServerThatDoesNotAnswerSaysSoAndKeepsThisComputerOnItsFile)
{
    const QString file = folder.filePath(QStringLiteral("REDIrid1.mdb"));
    ASSERT_TRUE(Connection::createDatabase(file));
    TFqianyi1 w(nullptr, file, folder.path());
    // This window hides the file choice; only the server fields are offered.
    EXPECT_FALSE(w.RadioButton1->isVisible());
    EXPECT_EQ(w.BitBtn1->text(), QStringLiteral("迁移"));
    w.Edit1->setText(QStringLiteral("127.0.0.1"));
    w.Edit2->setText(QStringLiteral("1"));
    w.BitBtn1->click();
    ASSERT_EQ(msgs.messages.size(), 2u);
    EXPECT_TRUE(msgs.messages[0].text.startsWith(QStringLiteral("确定要把本机的数据迁移到服务器")));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("迁移失败：") + Connection::lostText());
    EXPECT_EQ(DatabaseSetting::read(folder.path()), QString());
    EXPECT_NE(w.result(), int(QDialog::Accepted));
    // A computer already on a server has nothing to move.
    TFqianyi1 onServer(nullptr, QStringLiteral("postgresql://salon@127.0.0.1:1/salon"), folder.path());
    onServer.BitBtn1->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("本机已在使用数据库服务器，不需要迁移！"));
}

} // namespace
