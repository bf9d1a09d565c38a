// The backup, restore and compaction dialogs from the menu and at exit, and
// the shop settings dialog.
#include "app/shellfixture.h"
#include "backups.h"

#include "admin/Ubeifen1.h"
#include "support/receiptports.h"
#include "admin/Udanwei1.h"
#include "admin/Uhuifu1.h"
#include "admin/Uyasuo1.h"
#include "admin/datafiles.h"
#include "core/session.h"
#include "reports/receiptprint.h"
#include "reports/receipttext.h"
#include "reports/reportforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>

namespace {

const QString Admin = QStringLiteral("系统管理员");

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DataWindowsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // TestBackups::folder derives the backup folder from the database's folder and path; the
        // tests compare absolute paths against it, so it is set before any dialog proposes a name.
        backups = TestBackups::folder(db.folder(), db.path());
        // Pinning the clock fixes the day part of every proposed backup name, which the tests then
        // spell out literally.
        Clock::pin(QDateTime(QDate(2012, 9, 13), QTime(10, 5, 9)));
    }
    // Counts the rows of ghs through the application's own connection; it returns -1 when the
    // query yields no value, so a failed query never reads as an empty table.
    qint64 suppliers()
    {
        const auto v = dm->ADOC1.scalar(QStringLiteral("select count(*) from ghs"));
        return v ? v->toInteger() : -1;
    }
    QString backups;
};

TEST(BackupNames, ProposedName)
{
    // The proposed name is the prefix, the eight-digit year-month-day and the .bak suffix.
    EXPECT_EQ(DataFiles::proposedBackupName(QDate(2012, 9, 13)), QStringLiteral("ZUD20120913.bak"));
}

TEST_F(DataWindowsTest, BackupFromTheMenuThenRestoreIt)
{
    // The main window is built for the administrator, and the menu commands below run in that
    // session.
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    // One row in ghs before the backup is what later proves the restore: the row is deleted after
    // backing up and must come back.
    ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("insert into ghs (mc) values ('厂商甲')")));
    const QString proposed = QDir(backups).filePath(QStringLiteral("ZUD20120913.bak"));
    // The handler is given the dialog the menu command opens; it checks the title and proposed
    // path, clicks the action button, and the dialog must then have closed itself.
    Modal::setHandler([&](QDialog &d) {
        auto &b = static_cast<TFbeifen1 &>(d);
        EXPECT_EQ(b.windowTitle(), QStringLiteral("数据备份（请先关闭其他窗口）"));
        EXPECT_EQ(QFileInfo(b.Edit1->text()).absoluteFilePath(), QFileInfo(proposed).absoluteFilePath());
        b.BitBtn1->click();
        EXPECT_FALSE(b.isVisible());
        // The returned result plays no part in the check; success is judged from the message and
        // the file written.
        return int(QDialog::Rejected);
    });
    w.choose(QStringLiteral("N105"));
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("数据库备份成功！")});
    // TestBackups::read runs the query against the backup file, so the backup is shown to hold the
    // one inserted row.
    EXPECT_EQ(TestBackups::read(proposed, db.path(), QStringLiteral("select count(*) from ghs")), 1);
    // After a backup the settings dataset is open again, so the main window stays usable.
    EXPECT_TRUE(dm->ATdanwei1.isOpen());

    // Emptying ghs and renaming the shop let both the data and the caption show whether the
    // restore really replaced the database.
    ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("delete from ghs")));
    ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("update danwei set mczc='别的店'")));
    msgs.clear();
    // "真的要恢复数据库吗？" cancelled the first time: the dialog stays.
    msgs.answers = {Msg::Answer::Ok, Msg::Answer::Cancel};
    // The answers are used in message order: Ok for the empty-file warning and Cancel for the
    // first restore question; the second restore question comes after the list is used up, and the
    // restore goes ahead.
    Modal::setHandler([&](QDialog &d) {
        auto &r = static_cast<TFhuifu1 &>(d);
        EXPECT_TRUE(r.Edit1->text().isEmpty());
        int browsed = 0;
        // chooseFile takes the place of the file dialog and must be called with the backup folder;
        // its first call returns an empty string, as a cancelled browse would, and later calls
        // return the proposed backup.
        r.chooseFile = [&](const QString &folder) {
            EXPECT_EQ(QFileInfo(folder).absoluteFilePath(), QFileInfo(backups).absoluteFilePath());
            return ++browsed == 1 ? QString() : proposed;
        };
        r.BitBtn1->click(); // empty: asks for a file, which is cancelled
        EXPECT_EQ(browsed, 1);
        EXPECT_TRUE(r.Edit1->text().isEmpty());
        EXPECT_TRUE(r.isVisible());
        // Browsing directly gets the second answer from chooseFile, which fills the edit with the
        // backup path.
        r.SpeedButton1->click();
        EXPECT_EQ(r.Edit1->text(), proposed);
        // This click asks the restore question, answered Cancel, so the dialog stays open and ghs
        // is still empty.
        r.BitBtn1->click();
        EXPECT_TRUE(r.isVisible());
        EXPECT_EQ(suppliers(), 0);
        r.BitBtn1->click();
        EXPECT_FALSE(r.isVisible());
        return int(QDialog::Rejected);
    });
    db.connection().close(); // (on a server the restore waits for every other session)
    w.choose(QStringLiteral("N106"));
    // Clearing the handler means no later modal dialog reaches this test's lambda.
    Modal::setHandler({});
    ASSERT_EQ(msgs.texts().size(), 4);
    EXPECT_EQ(msgs.texts()[0], QStringLiteral("数据库备份文件不可为空！"));
    EXPECT_EQ(msgs.texts()[1], QStringLiteral("真的要恢复数据库吗？"));
    EXPECT_EQ(msgs.texts()[2], QStringLiteral("真的要恢复数据库吗？"));
    // Only the start of the success message is fixed; anything after it is not checked.
    EXPECT_TRUE(msgs.texts()[3].startsWith(QStringLiteral("数据库恢复成功！")));
    EXPECT_EQ(suppliers(), 1);
    // The caption shows the restored shop at once.
    EXPECT_FALSE(w.windowTitle().contains(QStringLiteral("别的店")));
    EXPECT_TRUE(dm->ATdanwei1.isOpen());
}

TEST_F(DataWindowsTest, RestoreRefusesAForeignFileAndKeepsTheDialogOpen)
{
    const QString junk = QDir(backups).filePath(QStringLiteral("junk.bak"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a backup");
    }
    // The application connection is closed before the snapshot, which is later compared with the
    // file after the refused restore to show the file was not touched.
    dm->ADOC1.close();
    const QByteArray before = bytes(db.path());
    // The restore dialog is used on its own, outside the main window, so a session is started by
    // hand; the scope guard clears it on every way out of the test, including a failed ASSERT.
    Session::current().start(Admin, {});
    const auto loggedOut = qScopeGuard([] { Session::current().clear(); });
    TFhuifu1 r;
    r.show();
    r.Edit1->setText(junk);
    r.BitBtn1->click();
    EXPECT_TRUE(r.isVisible());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("不是本软件的数据备份文件，或文件已损坏，不能恢复！"));
    EXPECT_EQ(bytes(db.path()), before);
    EXPECT_EQ(suppliers(), 0);
}

TEST_F(DataWindowsTest, FailedBackupIsReported)
{
    TFbeifen1 b;
    b.show();
    // The target lies inside a folder the test never creates, so writing the backup fails.
    b.Edit1->setText(QDir(db.folder()).filePath(QStringLiteral("没有/ZUD.bak")));
    b.BitBtn1->click();
    EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("数据库备份失败！")));
    // Even after a failed backup the settings dataset is reopened and the data is unchanged.
    EXPECT_TRUE(dm->ATdanwei1.isOpen());
    EXPECT_EQ(suppliers(), 0);
    // The browse button proposes the day's name; the name the file dialog
    // confirms is the file written, nothing added to it.
    b.chooseFile = [&](const QString &, const QString &name) {
        // The name handed to the file dialog has no .bak suffix; the .old path returned below goes
        // into the edit as it is.
        EXPECT_EQ(name, QStringLiteral("ZUD20120913"));
        return QStringLiteral("/tmp/abc.old");
    };
    b.SpeedButton1->click();
    EXPECT_EQ(b.Edit1->text(), QStringLiteral("/tmp/abc.old"));
}

TEST_F(DataWindowsTest, AnExistingBackupIsReplacedOnlyWhenTheOperatorSaysSo)
{
    const QString target = QDir(backups).filePath(QStringLiteral("ZUD20120913.bak"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older backup");
    }
    TFbeifen1 b;
    b.show();
    b.Edit1->setText(target);
    // Cancel answers the overwrite question, so the older file must stay byte for byte and the
    // dialog stays open.
    msgs.answers = {Msg::Answer::Cancel};
    b.BitBtn1->click();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Question);
    EXPECT_TRUE(msgs.messages[0].text.contains(QStringLiteral("已存在"))) << msgs.messages[0].text.toStdString();
    EXPECT_EQ(bytes(target), QByteArray("an older backup"));
    EXPECT_TRUE(b.isVisible());

    // Confirmed in the file dialog (which asked there), it is not asked again.
    b.chooseFile = [&](const QString &, const QString &) { return target; };
    b.SpeedButton1->click();
    // Clearing the messages leaves the success message as the only one expected from the next
    // click.
    msgs.clear();
    b.BitBtn1->click();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("数据库备份成功！")});
    EXPECT_NE(bytes(target), QByteArray("an older backup"));
}

TEST_F(DataWindowsTest, CompactionFromTheMenu)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("insert into ghs (mc) values ('留下')")));
    // Two rounds: the first has no scripted answer and the compaction goes ahead; the second
    // answers Cancel to the confirmation. In both rounds the dialog closes after the click, the
    // row in ghs survives and the settings are open again.
    const QStringList answers[] = {{}, {QStringLiteral("cancel")}};
    for (const QStringList &a : answers) {
        msgs.clear();
        // Only the non-empty entry adds a Cancel answer; the text of the entry itself is never
        // read.
        if (!a.isEmpty())
            msgs.answers = {Msg::Answer::Cancel};
        bool closed = false;
        Modal::setHandler([&](QDialog &d) {
            auto &y = static_cast<TFyasuo1 &>(d);
            y.BitBtn1->click();
            closed = !y.isVisible();
            return int(QDialog::Rejected);
        });
        w.choose(QStringLiteral("N107"));
        Modal::setHandler({});
        EXPECT_TRUE(closed);
        EXPECT_EQ(msgs.texts().value(0), QStringLiteral("确定要压缩当前数据库吗？"));
        // value(1) gives an empty string when there is no second message, so a cancelled round
        // must show the question alone.
        EXPECT_EQ(msgs.texts().value(1), a.isEmpty() ? QStringLiteral("数据库压缩成功！") : QString());
        EXPECT_EQ(suppliers(), 1);
        EXPECT_TRUE(dm->ATdanwei1.isOpen());
    }
}

TEST_F(DataWindowsTest, ExitOffersTheBackupAfterTheQuitQuestion)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    const QString target = QDir(backups).filePath(QStringLiteral("ZUD20120913.bak"));
    bool offered = false;
    Modal::setHandler([&](QDialog &d) {
        offered = true;
        EXPECT_EQ(d.objectName(), QStringLiteral("TFbeifen1"));
        static_cast<TFbeifen1 &>(d).BitBtn1->click();
        return int(QDialog::Rejected);
    });
    // Ok answers the quit question and Yes the backup offer; the offered backup dialog then runs
    // with its proposed name.
    msgs.answers = {Msg::Answer::Ok, Msg::Answer::Yes};
    w.choose(QStringLiteral("N111"));
    Modal::setHandler({});
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(offered);
    ASSERT_EQ(msgs.messages.size(), 3u);
    EXPECT_EQ(msgs.messages[1].text, QStringLiteral("退出时需要备份数据吗？"));
    EXPECT_EQ(msgs.messages[1].buttons, Msg::Buttons::YesNo);
    EXPECT_EQ(msgs.messages[2].text, QStringLiteral("数据库备份成功！"));
    // The backup is taken before the window closes and holds the administrator's row of yhsz.
    EXPECT_EQ(TestBackups::read(target, db.path(), QStringLiteral("select count(*) from yhsz where yhmc='系统管理员'")), 1);
}

TEST_F(DataWindowsTest, ShopSettingsShowSaveAndTakeEffectAtOnce)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    // An unknown dy value is written and reloaded, then the settings dataset is closed, so showing
    // the dialog must both reopen it and show the unknown mode as RB3.
    ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("update danwei set dy='别的'")));
    ASSERT_TRUE(dm->reopenSettings());
    dm->ATdanwei1.close();
    Modal::setHandler([&](QDialog &d) {
        auto &s = static_cast<TFdanwei1 &>(d);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("填写店铺信息"));
        EXPECT_TRUE(dm->ATdanwei1.isOpen()) << "showing opens the closed settings";
        EXPECT_TRUE(s.RB3->isChecked()) << "an unknown mode shows 不打印";
        EXPECT_EQ(s.edit(1)->text(), dm->ATdanwei1.text(QStringLiteral("mczc")));
        // The name has spaces around it and a quote inside; it is stored trimmed with the quote
        // kept, and the caption shows it the same way.
        s.edit(1)->setText(QStringLiteral("  丽人'美发 "));
        s.edit(2)->setText(QStringLiteral("丽人美发店"));
        s.edit(4)->setText(QStringLiteral("0731-1234567"));
        s.edit(11)->setText(QStringLiteral("谢谢惠顾"));
        // RB4 is the mode that reads back below as USB口小票1.
        s.RB4->setChecked(true);
        s.BitBtn1->click();
        return int(QDialog::Rejected);
    });
    w.choose(QStringLiteral("N101"));
    Modal::setHandler({});
    // The caption is the product text, a dash, then the stored name; it changes as soon as the
    // dialog saves.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Darudov软件__美容美发版 - 丽人'美发"));
    EXPECT_EQ(w.statusPanel(2)->text(), QStringLiteral("0731-1234567"));
    // Report headings and receipt settings read the saved values at once, without reopening
    // anything.
    EXPECT_EQ(ReportForms::shopHeading(), QStringLiteral("丽人美发店"));
    const ReceiptPrint::ShopSettings shop = ReceiptPrint::shopSettings();
    EXPECT_EQ(shop.heading, QStringLiteral("丽人美发店"));
    EXPECT_EQ(shop.mode, QStringLiteral("USB口小票1"));
    EXPECT_EQ(shop.receiptFooter1, QStringLiteral("谢谢惠顾"));
    const auto stored = dm->ADOC1.scalar(QStringLiteral("select mczc from danwei"));
    EXPECT_EQ(stored->toText(), QStringLiteral("丽人'美发"));
}

// The text receipt's device is a shop setting, tried with 打印测试 before it
// is saved; the receipts then go to it, with the cut when it is ticked.
TEST_F(DataWindowsTest, ReceiptPortIsASettingWithATestPrint)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    // The port is a path in the test folder served by a FifoPrinter, whose take() hands back the
    // bytes written to it.
    const QString port = QDir(db.folder()).filePath(QStringLiteral("小票机"));
    // A path under folders that do not exist: the test print must fail and must not create the
    // file.
    const QString missing = QDir(db.folder()).filePath(QStringLiteral("no/such/lp0"));
    TestPorts::FifoPrinter printer(port);
    Modal::setHandler([&](QDialog &d) {
        auto &s = static_cast<TFdanwei1 &>(d);
        EXPECT_EQ(s.CBdk->currentText(), QStringLiteral("/dev/lp0")) << "nothing set: the first parallel port";
        EXPECT_GE(s.CBdk->findText(QStringLiteral("/dev/lp0")), 0);
        EXPECT_EQ(s.CBxp->currentText(), QStringLiteral("系统默认打印机"));
        EXPECT_EQ(s.CBdj->currentText(), QStringLiteral("系统默认打印机"));
        EXPECT_EQ(s.CBkd->currentText(), QStringLiteral("58 毫米"));
        EXPECT_FALSE(s.CBqz->isChecked()) << "no cut unless the shop asks: a printer without a cutter prints it";
        s.edit(2)->setText(QStringLiteral("丽人美发店"));
        s.RB1->setChecked(true);

        // printTest() returns false and reports the device it could not find.
        s.CBdk->setCurrentText(missing);
        EXPECT_FALSE(s.printTest());
        EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("打印测试失败：找不到小票打印机 ") + missing))
            << msgs.lastText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(missing));

        s.CBdk->setCurrentText(port);
        // The cut is ticked before the test print, so the output checked below ends with the cut
        // sequence.
        s.CBqz->setChecked(true);
        s.BitBtn3->click();
        EXPECT_EQ(msgs.lastText(), QStringLiteral("测试小票已送到 %1，请查看打印机。").arg(port));
        const QByteArray printed = printer.take();
        EXPECT_TRUE(printed.startsWith("\x1b\x40"));
        // Receipt text goes out GBK-encoded, so each check encodes its text the same way.
        EXPECT_TRUE(printed.contains(ReceiptText::toGbk(QStringLiteral("丽人美发店"))));
        EXPECT_TRUE(printed.contains(ReceiptText::toGbk(QStringLiteral("小票打印测试"))));
        EXPECT_TRUE(printed.endsWith("\x1d\x56\x01"));

        // Index 1 of the width list is saved as an 80 mm roll, as rollWidthMm shows below.
        s.CBkd->setCurrentIndex(1);
        s.BitBtn1->click();
        return int(QDialog::Rejected);
    });
    w.choose(QStringLiteral("N101"));
    Modal::setHandler({});
    EXPECT_EQ(dm->ADOC1.scalar(QStringLiteral("select xpdk from danwei"))->toText(), port);
    const ReceiptPrint::ShopSettings shop = ReceiptPrint::shopSettings();
    EXPECT_EQ(shop.port, port);
    EXPECT_TRUE(shop.cut);
    EXPECT_EQ(shop.rollWidthMm, 80);
    // Printers left at the system default are stored as empty strings.
    EXPECT_EQ(shop.receiptPrinter, QString());
    EXPECT_EQ(shop.documentPrinter, QString());

    // A top-up receipt in the text mode goes to the device set.
    TopUpReceipt t;
    t.cardNumber = QStringLiteral("1001");
    t.memberName = QStringLiteral("王五");
    t.amount = Money::parse(u"100");
    // The top-up receipt is printed with the saved settings, and the member name must reach the
    // same port.
    ASSERT_TRUE(ReceiptPrint::printTopUp(nullptr, t, shop));
    EXPECT_TRUE(printer.take().contains(ReceiptText::toGbk(QStringLiteral("王五"))));
}

} // namespace
