// Logging in, locking the screen and changing passwords.
#include "shellfixture.h"

#include "app/Ulikai1.h"
#include "admin/Utjyh1.h"
#include "app/menutable.h"
#include "support/faults.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

// Operator name the fixture's database already holds before SetUp adds anyone: it is listed first
// and logs in with the password the cases call the initial one.
const QString Admin = QStringLiteral("系统管理员");
// A name with single and double quotes and text shaped like an SQL condition; it must log in only
// with its own stored password, and its lookalike-condition password must be refused.
const QString Quoted = QStringLiteral("O'Brien \"小王\" ' or '1'='1");
// 200 copies of one character; paired with a 200-character password, it checks that neither is cut
// short: the same password one character shorter, 199 x's, is refused.
const QString Long = QString(200, QChar(u'长'));

// One row of the table-driven login check; an empty message means the row expects the login to be
// accepted.
struct LoginCase
{
    // Label handed to SCOPED_TRACE, so a failing row names itself in the output.
    const char *what;
    QString name;     // as picked from the list; empty: nothing picked
    QString password; // as typed
    QString message;  // the refusal; empty: logged in
};

// Adds four operators on top of the shell fixture, so each login test sees the administrator plus
// these, in this order.
class LoginTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because addOperator writes into the database it prepares.
        ShellTest::SetUp();
        addOperator(QStringLiteral("Anna"), QStringLiteral("Secret"));
        // Stored with an empty password: the cases expect empty text to log in and a single blank
        // to be refused, so an empty password is compared like any other.
        addOperator(QStringLiteral("无密码"), QString());
        addOperator(Quoted, QStringLiteral("p'w\"--"));
        addOperator(Long, QString(200, QChar(u'x')));
    }
};

TEST_F(LoginTest, AcceptsOnlyTheStoredPasswordOfThePickedOperator)
{
    const QString wrongPassword = QStringLiteral("用户密码不正确！");
    // Each row picks a name and types a password. The rows cover case, trailing blanks, an empty
    // password, another operator's password, quotes and length; each refused row must give exactly
    // the expected message.
    const LoginCase cases[] = {
        {"nothing picked", {}, QStringLiteral("888888"), QStringLiteral("请选择用户名称！")},
        {"initial admin password", Admin, QStringLiteral("888888"), {}},
        {"wrong admin password", Admin, QStringLiteral("888889"), wrongPassword},
        {"exact case", QStringLiteral("Anna"), QStringLiteral("Secret"), {}},
        {"other case", QStringLiteral("Anna"), QStringLiteral("secret"), wrongPassword},
        {"trailing blank", QStringLiteral("Anna"), QStringLiteral("Secret "), wrongPassword},
        {"empty password is a password", QStringLiteral("无密码"), QString(), {}},
        {"empty password refuses text", QStringLiteral("无密码"), QStringLiteral(" "), wrongPassword},
        {"another operator's password", QStringLiteral("Anna"), QStringLiteral("888888"), wrongPassword},
        {"quotes in name and password", Quoted, QStringLiteral("p'w\"--"), {}},
        {"quotes, wrong password", Quoted, QStringLiteral("' or '1'='1"), wrongPassword},
        {"200 characters", Long, QString(200, QChar(u'x')), {}},
        {"200 characters, one short", Long, QString(199, QChar(u'x')), wrongPassword},
    };
    for (const LoginCase &c : cases) {
        SCOPED_TRACE(c.what);
        // msgs records every message box shown; clearing it per row makes the counts below belong
        // to this row only.
        msgs.clear();
        // Fixture helper that picks the name in the login window, types the password and returns
        // the dialog's result.
        const int result = logIn(c.name, c.password);
        if (c.message.isEmpty()) {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_TRUE(msgs.messages.empty());
            // The operator's own row is left for the main window.
            ASSERT_EQ(dm->AQyhsz1.recordCount(), 1);
            // The one row left open is the picked operator's, compared through its yhmc column.
            EXPECT_EQ(dm->AQyhsz1.text(QStringLiteral("yhmc")), c.name);
        } else {
            EXPECT_EQ(result, QDialog::Rejected);
            // A refusal shows exactly one box; its caption and information icon are checked as
            // well as its text.
            ASSERT_EQ(msgs.messages.size(), 1u);
            EXPECT_EQ(msgs.messages[0].text, c.message);
            EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("提示"));
            EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Information);
        }
    }
}

TEST_F(LoginTest, ListsEveryOperatorInTableOrderWithNothingPicked)
{
    QStringList listed;
    int picked = 0;
    // The handler stands in for the user while Modal::exec runs the dialog. Here it only reads the
    // list and password field, then ends the dialog without logging in.
    Modal::setHandler([&](QDialog &d) {
        auto &login = static_cast<TFdl1 &>(d);
        for (int i = 0; i < login.ComboBox1->count(); ++i)
            listed << login.ComboBox1->itemText(i);
        // -1 means no entry is selected when the window opens, so a name must be picked before
        // logging in; the "nothing picked" row relies on this.
        picked = login.ComboBox1->currentIndex();
        // Not editable, so a name can only be picked from the list, never typed.
        EXPECT_FALSE(login.ComboBox1->isEditable());
        EXPECT_EQ(login.Edit1->echoMode(), QLineEdit::Password);
        return int(QDialog::Rejected);
    });
    TFdl1 login;
    Modal::exec(login);
    // Table order: the administrator first, then the operators in the order SetUp added them.
    EXPECT_EQ(listed, (QStringList{Admin, QStringLiteral("Anna"), QStringLiteral("无密码"), Quoted, Long}));
    EXPECT_EQ(picked, -1);
}

TEST_F(LoginTest, OperatorDeletedAfterTheListWasFilledDoesNotExist)
{
    Modal::setHandler([&](QDialog &d) {
        auto &login = static_cast<TFdl1 &>(d);
        login.ComboBox1->setCurrentIndex(login.ComboBox1->findText(QStringLiteral("Anna")));
        // The row is deleted after the list was filled, so the name is still offered. The click
        // must re-read the table and answer with the does-not-exist message rather than the
        // wrong-password one.
        EXPECT_TRUE(db.connection().exec(QStringLiteral("delete from yhsz where yhmc='Anna'")));
        login.Edit1->setText(QStringLiteral("Secret"));
        login.SpeedButton1->click();
        return int(QDialog::Rejected);
    });
    TFdl1 login;
    // Rejected because the refused click leaves the dialog open and the handler's return then ends
    // it.
    EXPECT_EQ(Modal::exec(login), QDialog::Rejected);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("该用户不存在！")});
}

TEST_F(LoginTest, KeysMoveOnAndLogInAndEscapeCancels)
{
    // Enter in the list goes to the password, Enter there logs in; the
    // password field keeps a refused password.
    Modal::setHandler([&](QDialog &d) {
        auto &login = static_cast<TFdl1 &>(d);
        login.ComboBox1->setCurrentIndex(login.ComboBox1->findText(QStringLiteral("Anna")));
        login.ComboBox1->setFocus();
        // Return in the name list moves focus to the password field, not to the login button.
        QTest::keyClick(login.ComboBox1, Qt::Key_Return);
        EXPECT_EQ(login.focusWidget(), login.Edit1);
        login.Edit1->setText(QStringLiteral("wrong"));
        QTest::keyClick(login.Edit1, Qt::Key_Return);
        // A refused password leaves the window open with the typed text kept, so the user can
        // correct it.
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(login.Edit1->text(), QStringLiteral("wrong"));
        login.Edit1->setText(QStringLiteral("Secret"));
        // The right password with Return accepts the dialog itself. Modal::exec then reports
        // Accepted although the handler returns Rejected, so a result the dialog sets wins over
        // the handler's.
        QTest::keyClick(login.Edit1, Qt::Key_Return);
        return int(QDialog::Rejected);
    });
    {
        // Scoped, so this dialog is destroyed before the next handler and dialog are set up.
        TFdl1 login;
        EXPECT_EQ(Modal::exec(login), QDialog::Accepted);
    }
    // Only the refused attempt produced a message; the successful login shows none.
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("用户密码不正确！")});

    // Escape and "取消" end the login unsuccessfully; closing the window
    // from its frame does nothing.
    Modal::setHandler([&](QDialog &d) {
        auto &login = static_cast<TFdl1 &>(d);
        // A close from the window frame is ignored, so the dialog stays visible.
        login.close();
        EXPECT_TRUE(login.isVisible());
        // Escape rejects the dialog. Modal::exec returns Rejected even though the handler returns
        // Accepted.
        QTest::keyClick(login.Edit1, Qt::Key_Escape);
        EXPECT_FALSE(login.isVisible());
        return int(QDialog::Accepted);
    });
    {
        TFdl1 login;
        EXPECT_EQ(Modal::exec(login), QDialog::Rejected);
    }
    Modal::setHandler([&](QDialog &d) {
        // SpeedButton2 is the cancel button; clicking it rejects the login in the same way Escape
        // does.
        static_cast<TFdl1 &>(d).SpeedButton2->click();
        return int(QDialog::Accepted);
    });
    TFdl1 login;
    EXPECT_EQ(Modal::exec(login), QDialog::Rejected);
}

TEST_F(LoginTest, UnreadableOperatorTableEndsTheLoginSayingWhy)
{
    // With the table gone, the query that fills the name list fails as soon as the window is
    // shown.
    ASSERT_TRUE(db.connection().exec(QStringLiteral("drop table yhsz")));
    bool driven = false;
    // Records whether the handler ran at all; the read failure must close the window before it
    // gets a chance.
    Modal::setHandler([&](QDialog &) {
        driven = true;
        return int(QDialog::Accepted);
    });
    TFdl1 login;
    EXPECT_EQ(Modal::exec(login), QDialog::Rejected);
    // The window closes by itself before anyone can pick a name.
    EXPECT_FALSE(driven);
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("错误"));
    // The text is a fixed prefix followed by the database's error. It must name the table; the
    // streamed text shows the actual message when the check fails.
    EXPECT_TRUE(msgs.messages[0].text.startsWith(QStringLiteral("数据读取失败："))) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.messages[0].text.contains(QStringLiteral("yhsz")));
}

TEST_F(LoginTest, UnreadableOperatorTableEndsARealModalLoginToo)
{
    ASSERT_TRUE(db.connection().exec(QStringLiteral("drop table yhsz")));
    // The real modal loop, not the test seam: a window closed while being
    // shown would leave that loop waiting with nothing on the screen.
    bool hung = false;
    // If login.exec() never returns, the timer fires after 5000 ms. It marks the hang and exits
    // the event loop, so the test fails instead of waiting forever.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        hung = true;
        QCoreApplication::exit();
    });
    watchdog.start(5000);
    TFdl1 login;
    // QDialog::exec itself, not Modal::exec, so the window is run by Qt's own modal loop.
    EXPECT_EQ(login.exec(), QDialog::Rejected);
    EXPECT_FALSE(hung);
    // Exactly one box: the read-failure message, and nothing after it.
    EXPECT_EQ(msgs.messages.size(), 1u);
}

TEST_F(LoginTest, EmptyOperatorTableAsksForAName)
{
    // An empty table leaves nothing to pick. Asking for the administrator therefore ends as if no
    // name were chosen, with the pick-a-name message.
    ASSERT_TRUE(db.connection().exec(QStringLiteral("delete from yhsz")));
    EXPECT_EQ(logIn(Admin, QStringLiteral("888888")), QDialog::Rejected);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("请选择用户名称！")});
}

// The lock window over a logged-in main window.
class LockTest : public ShellTest
{
};

TEST_F(LockTest, OnlyTheCurrentOperatorsPasswordUnlocks)
{
    // Two operators, so a correct password of the wrong operator can be tried against the lock.
    addOperator(QStringLiteral("Anna"), QStringLiteral("Secret"));
    addOperator(QStringLiteral("Bob"), QStringLiteral("bob"));
    // Logs in through the login window and returns the main window of that operator.
    TFmain1 &w = mainWindowFor(QStringLiteral("Anna"), QStringLiteral("Secret"));
    struct Try
    {
        QString password;
        bool unlocks;
    };
    // Wrong case, another operator's password, empty text, and finally the right one. The correct
    // try is last because it closes the lock window.
    const Try tries[] = {{QStringLiteral("secret"), false},
                         {QStringLiteral("bob"), false},
                         {QString(), false},
                         {QStringLiteral("Secret"), true}};
    QStringList shownName;
    Modal::setHandler([&](QDialog &d) {
        // Choosing N109 opens the lock window modally, and this handler receives it.
        auto &lock = static_cast<TFlikai1 &>(d);
        EXPECT_EQ(lock.objectName(), QStringLiteral("TFlikai1"));
        // Edit1 shows whose password unlocks and is read-only, so the name cannot be switched to
        // another operator's.
        shownName << lock.Edit1->text();
        EXPECT_TRUE(lock.Edit1->isReadOnly());
        // Escape and the frame's close do not lift the lock.
        QTest::keyClick(lock.Edit2, Qt::Key_Escape);
        lock.close();
        EXPECT_TRUE(lock.isVisible());
        for (const Try &t : tries) {
            SCOPED_TRACE(t.password.toStdString());
            msgs.clear();
            lock.Edit2->setText(t.password);
            QTest::keyClick(lock.Edit2, Qt::Key_Return);
            // Each wrong try leaves the lock shown with one refusal message; the right one closes
            // it without any message.
            EXPECT_EQ(lock.isVisible(), !t.unlocks);
            EXPECT_EQ(msgs.texts(),
                      t.unlocks ? QStringList{} : QStringList{QStringLiteral("密码错误，不可解锁！")});
        }
        return int(QDialog::Rejected);
    });
    w.choose(QStringLiteral("N109"));
    // One entry, so the lock window was shown exactly once and showed the logged-in operator.
    EXPECT_EQ(shownName, QStringList{QStringLiteral("Anna")});
    EXPECT_TRUE(w.isVisible());
    // After unlocking, the main window stays open and still belongs to the same operator.
    EXPECT_EQ(w.STyhm->text(), QStringLiteral("Anna"));
}

TEST_F(LockTest, CancelEndsTheProgramWithoutTheExitQuestion)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    Modal::setHandler([&](QDialog &d) {
        // BitBtn2 is the cancel button; on the lock window it ends the program instead of
        // returning to the main window.
        static_cast<TFlikai1 &>(d).BitBtn2->click();
        return int(QDialog::Accepted);
    });
    w.choose(QStringLiteral("N109"));
    EXPECT_FALSE(w.isVisible());
    // Not even a question box: cancelling the lock skips the confirmation that other ways of
    // leaving ask.
    EXPECT_TRUE(msgs.messages.empty());
}

TEST_F(LockTest, DeletedOperatorCannotUnlock)
{
    addOperator(QStringLiteral("Anna"), QStringLiteral("Secret"));
    TFmain1 &w = mainWindowFor(QStringLiteral("Anna"), QStringLiteral("Secret"));
    bool stayed = false;
    Modal::setHandler([&](QDialog &d) {
        auto &lock = static_cast<TFlikai1 &>(d);
        // The row disappears while the lock is shown, so the password check finds no operator to
        // compare against.
        EXPECT_TRUE(db.connection().exec(QStringLiteral("delete from yhsz where yhmc='Anna'")));
        lock.Edit2->setText(QStringLiteral("Secret"));
        // BitBtn1 is the unlock button; with the row gone, the lock must stay shown.
        lock.BitBtn1->click();
        stayed = lock.isVisible();
        // Cancel ends the lock window, so the handler can return.
        lock.BitBtn2->click();
        return int(QDialog::Rejected);
    });
    w.choose(QStringLiteral("N109"));
    EXPECT_TRUE(stayed);
    // The refusal for a missing operator shows no message box at all.
    EXPECT_TRUE(msgs.messages.empty());
}

// Changing one's own password from the main window.
class PasswordTest : public ShellTest
{
protected:
    // Opens "更改我的密码", types the old and the new password and saves;
    // true when the dialog closed.
    bool change(TFmain1 &w, const QString &oldPassword, const QString &newPassword)
    {
        bool closed = false;
        Modal::setHandler([&](QDialog &d) {
            // N110 opens the operator dialog in own-password mode. The checks below confirm the
            // title, the labels, and the name copied read-only from the main window's STyhm.
            auto &dlg = static_cast<TFtjyh1 &>(d);
            EXPECT_EQ(dlg.ST1->text(), QStringLiteral("更改我的密码"));
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("更改我的密码"));
            EXPECT_EQ(dlg.Edit1->text(), w.STyhm->text());
            EXPECT_TRUE(dlg.Edit1->isReadOnly());
            EXPECT_EQ(dlg.ST3->text(), QStringLiteral("原设密码"));
            EXPECT_EQ(dlg.ST4->text(), QStringLiteral("新设密码"));
            dlg.Edit2->setText(oldPassword);
            dlg.Edit3->setText(newPassword);
            // BitBtn1 saves. The dialog closes only when the change succeeded, so closed is the
            // helper's success result.
            dlg.BitBtn1->click();
            closed = !dlg.isVisible();
            return int(QDialog::Rejected);
        });
        w.choose(QStringLiteral("N110"));
        // Cleared because the handler captures this call's locals by reference; later dialogs must
        // not reach them.
        Modal::setHandler({});
        return closed;
    }
};

TEST_F(PasswordTest, WrongOldPasswordChangesNothing)
{
    addOperator(QStringLiteral("Anna"), QStringLiteral("Secret"));
    TFmain1 &w = mainWindowFor(QStringLiteral("Anna"), QStringLiteral("Secret"));
    // storedHash reads what the table holds for the operator; comparing it afterwards shows a
    // refused change wrote nothing.
    const QString before = storedHash(QStringLiteral("Anna"));
    // Wrong case, empty text and a leading blank are all refused, so the old password is compared
    // exactly as typed.
    for (const QString &wrong : {QStringLiteral("secret"), QString(), QStringLiteral(" Secret")}) {
        msgs.clear();
        EXPECT_FALSE(change(w, wrong, QStringLiteral("new")));
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("原密码录入错误！")});
        EXPECT_EQ(storedHash(QStringLiteral("Anna")), before);
    }
}

TEST_F(PasswordTest, NewPasswordIsStoredHashedAndMayBeEmpty)
{
    addOperator(QStringLiteral("Anna"), QStringLiteral("Secret"));
    TFmain1 &w = mainWindowFor(QStringLiteral("Anna"), QStringLiteral("Secret"));
    for (const QString &next : {QStringLiteral(" Spaced 'pw' "), QString()}) {
        // The old password is whatever the stored hash currently accepts: Secret on the first
        // pass, the spaced password set by that pass on the second.
        const QString old = Password::verify(QStringLiteral("Secret"), storedHash(QStringLiteral("Anna")))
                                ? QStringLiteral("Secret")
                                : QStringLiteral(" Spaced 'pw' ");
        msgs.clear();
        EXPECT_TRUE(change(w, old, next));
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("密码更改成功！")});
        const QString stored = storedHash(QStringLiteral("Anna"));
        // The stored value differs from the typed text, so the new password is kept hashed, not in
        // plain text.
        EXPECT_NE(stored, next);
        EXPECT_TRUE(Password::verify(next, stored)); // untrimmed
        // After the change, the previous password no longer verifies.
        EXPECT_FALSE(Password::verify(old, stored));
    }
    // The next login takes the empty password.
    EXPECT_EQ(logIn(QStringLiteral("Anna"), QString()), QDialog::Accepted);
}

// The operator dialog as the operator list uses it.
TEST_F(ShellTest, OperatorDialogAddsAndChangesOperators)
{
    addOperator(QStringLiteral("Anna"), QStringLiteral("Secret"));
    // Opening the list query first puts the dialog in the same state as when the operator list
    // starts it.
    ASSERT_TRUE(dm->AQyhsz1.open()); // "select*from yhsz", as the operator list shows it

    struct AddCase
    {
        QString name, password, confirm, message;
    };
    // Rows: a blank name, a mismatched confirmation, a duplicate after trimming, a trimmed name
    // and password, and a name differing only in case. For example, " pw " confirmed with "pw"
    // passes, and "pw" then verifies for O'Neil.
    const AddCase adds[] = {
        {QStringLiteral("  "), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("用户名称不可为空！")},
        {QStringLiteral("Bob"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("密码前后不一致！")},
        {QStringLiteral(" Anna "), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("用户名称不可重复！")},
        {QStringLiteral(" O'Neil "), QStringLiteral(" pw "), QStringLiteral("pw"), {}},
        {QStringLiteral("anna"), QString(), QString(), {}}, // names differ by case
    };
    std::vector<bool> stayedOpen;
    Modal::setHandler([&](QDialog &d) {
        auto &dlg = static_cast<TFtjyh1 &>(d);
        for (const AddCase &c : adds) {
            msgs.clear();
            dlg.Edit1->setText(c.name);
            dlg.Edit2->setText(c.password);
            dlg.Edit3->setText(c.confirm);
            dlg.BitBtn1->click();
            // Each click shows at most the one expected message; a successful add shows none.
            EXPECT_EQ(msgs.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.name.toStdString();
            if (!msgs.messages.empty()) {
                // A duplicate name is reported under the warning caption; every other refusal uses
                // the hint caption.
                EXPECT_EQ(msgs.messages[0].caption, c.message == QStringLiteral("用户名称不可重复！")
                                                        ? QStringLiteral("警告")
                                                        : QStringLiteral("提示"));
            }
            if (c.message.isEmpty()) {
                // A successful add clears the name and password, so the still-open dialog is ready
                // for the next operator.
                EXPECT_TRUE(dlg.Edit1->text().isEmpty() && dlg.Edit2->text().isEmpty());
            }
            stayedOpen.push_back(dlg.isVisible());
        }
        return int(QDialog::Rejected);
    });
    {
        TFtjyh1 dlg;
        dlg.prepare(TFtjyh1::Add);
        Modal::exec(dlg);
    }
    // In add mode the dialog never closes, whether a click saved or was refused.
    EXPECT_EQ(stayedOpen, std::vector<bool>(std::size(adds), true));
    EXPECT_TRUE(Password::verify(QStringLiteral("pw"), storedHash(QStringLiteral("O'Neil"))));
    EXPECT_TRUE(Password::verify(QString(), storedHash(QStringLiteral("anna"))));
    // Still one Anna row: " Anna " was refused as a duplicate rather than inserted.
    const auto count = db.connection().scalar(QStringLiteral("select count(*) from yhsz where yhmc='Anna'"));
    EXPECT_EQ(count->toInteger(), 1);

    // Changing Anna's password from the list: the old one is checked as typed.
    ASSERT_TRUE(dm->AQyhsz1.refresh());
    // Moves the list to Anna, as the operator list does before changing an entry.
    ASSERT_TRUE(dm->AQyhsz1.locate(QStringLiteral("yhmc"), QStringLiteral("Anna")));
    msgs.clear();
    int attempt = 0;
    Modal::setHandler([&](QDialog &d) {
        auto &dlg = static_cast<TFtjyh1 &>(d);
        EXPECT_TRUE(dlg.Edit1->isReadOnly());
        // "Secret " with a trailing blank is refused here too, so the old password is checked
        // untrimmed.
        dlg.Edit2->setText(QStringLiteral("Secret "));
        dlg.Edit3->setText(QStringLiteral("x"));
        dlg.BitBtn1->click();
        ++attempt;
        EXPECT_TRUE(dlg.isVisible());
        dlg.Edit2->setText(QStringLiteral("Secret"));
        // Unlike an added operator's password, the new password is kept with its blanks, as the
        // check at the end shows.
        dlg.Edit3->setText(QStringLiteral(" New "));
        dlg.BitBtn1->click();
        EXPECT_FALSE(dlg.isVisible());
        return int(QDialog::Rejected);
    });
    TFtjyh1 dlg;
    dlg.prepare(TFtjyh1::Change, QStringLiteral("Anna"));
    // A successful change accepts the dialog, overriding the handler's Rejected.
    EXPECT_EQ(Modal::exec(dlg), QDialog::Accepted);
    // One run of the handler covers both the refused attempt and the saved one.
    EXPECT_EQ(attempt, 1);
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("原密码录入错误！"), QStringLiteral("修改成功！")}));
    EXPECT_TRUE(Password::verify(QStringLiteral(" New "), storedHash(QStringLiteral("Anna"))));
}

TEST_F(ShellTest, OperatorDialogKeysMoveOnSaveAndClose)
{
    ASSERT_TRUE(dm->AQyhsz1.open());
    Modal::setHandler([&](QDialog &d) {
        auto &dlg = static_cast<TFtjyh1 &>(d);
        EXPECT_EQ(dlg.focusWidget(), dlg.Edit1); // adding starts with the name
        dlg.Edit1->setText(QStringLiteral("Carl"));
        // Return moves focus from the name to the password to the confirmation. Return in the
        // confirmation saves, and the dialog stays open.
        QTest::keyClick(dlg.Edit1, Qt::Key_Return);
        EXPECT_EQ(dlg.focusWidget(), dlg.Edit2);
        dlg.Edit2->setText(QStringLiteral("pw"));
        QTest::keyClick(dlg.Edit2, Qt::Key_Return);
        EXPECT_EQ(dlg.focusWidget(), dlg.Edit3);
        dlg.Edit3->setText(QStringLiteral("pw"));
        QTest::keyClick(dlg.Edit3, Qt::Key_Return); // saves
        EXPECT_TRUE(dlg.isVisible());
        // Escape then closes the dialog; the save that came before it remains.
        QTest::keyClick(dlg.Edit1, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        return int(QDialog::Accepted);
    });
    TFtjyh1 dlg;
    dlg.prepare(TFtjyh1::Add);
    // Rejected because Escape ended the dialog, even though an operator was saved.
    EXPECT_EQ(Modal::exec(dlg), QDialog::Rejected);
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_TRUE(Password::verify(QStringLiteral("pw"), storedHash(QStringLiteral("Carl"))));
}

TEST_F(ShellTest, AFailingDuplicateCheckAddsNoOperator)
{
    // Makes reads of yhsz fail, so the duplicate-name check cannot run when Save is clicked.
    ASSERT_TRUE(TestSupport::breakReads(db.connection(), QStringLiteral("yhsz")));
    TFtjyh1 dlg;
    dlg.prepare(TFtjyh1::Add);
    // Shown directly rather than through Modal::exec, so the click runs at once with no handler
    // involved.
    dlg.show();
    dlg.Edit1->setText(QStringLiteral("Carl"));
    dlg.BitBtn1->click();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].caption.toStdString(), "错误");
    EXPECT_TRUE(msgs.messages[0].text.startsWith(QStringLiteral("数据读取失败："))) << msgs.lastText().toStdString();
    // No Carl row was inserted: a failed check ends the add with the read-error message.
    EXPECT_EQ(db.connection().scalar(QStringLiteral("select count(*) from yhsz_real where yhmc = 'Carl'"))->toInteger(), 0);
}

} // namespace
