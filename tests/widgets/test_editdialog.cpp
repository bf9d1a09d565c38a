/*
 * Defines UnitDialog, an EditDialog subclass written the way the program's dialogs are, and uses
 * it to check the base dialog's behaviour. Enter moves focus from field to field and saves from
 * the last field. In add mode the dialog stays open with its fields emptied, except for kept
 * fields; in edit mode a save closes it. UnitDialog::save checks the trimmed name, looks for a
 * duplicate only when adding, then appends or edits, posts, and calls finishSave only if the post
 * succeeds. The tests drive the dialog with QTest keys and a Modal handler, and MsgRecorder
 * collects the messages shown.
 */
#include "kitfixture.h"
#include "support/msgrecorder.h"
#include "widgets/editdialog.h"
#include "widgets/modal.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A small add/edit dialog for units of measure written the way the program's
// dialogs are: a name, a number, a kept drop-down; save refuses an empty name
// and a duplicate when adding.
class UnitDialog : public EditDialog
{
public:
    // The dialog keeps a reference to the query, so the query must outlive the dialog.
    explicit UnitDialog(Dataset &q) : q(q)
    {
        name = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("单位"));
        kind = addField(QStringLiteral("种类"), new QComboBox(this));
        kind->setObjectName(QStringLiteral("Edit2"));
        kind->setEditable(true);
        kind->addItems({QStringLiteral("件"), QStringLiteral("盒")});
        amount = addMoneyEdit(QStringLiteral("Edit3"), QStringLiteral("数量"));
        // The kind drop-down keeps its value after an add-mode save; the test checks that "盒" is
        // still shown.
        keepOnAdd(kind);
    }
    QLineEdit *name;
    QComboBox *kind;
    MoneyEdit *amount;
    int saves = 0;

protected:
    void save() override
    {
        ++saves;
        // For example, "  瓶 " is checked and stored as "瓶".
        const QString text = trimmed(name);
        if (text.isEmpty()) {
            Msg::info(this, QStringLiteral("单位不可为空！"));
            name->setFocus();
            return;
        }
        if (isAdd()) {
            // The name counts as a duplicate only when the query returns a non-null value.
            const auto found = q.connection().scalar(QStringLiteral("select dw from dw where dw = :dw"), {{":dw", text}});
            if (found && !found->isNull()) {
                Msg::warn(this, QStringLiteral("单位不可重复！"));
                name->setFocus();
                return;
            }
            q.append();
        } else {
            q.edit();
        }
        q.set(QStringLiteral("dw"), text);
        // When the post fails, the dialog stays as it is, with the user's input still in place.
        if (!q.post())
            return;
        finishSave();
    }

private:
    Dataset &q;
};

struct EditDialogTest : ::testing::Test
{
    EditDialogTest()
    {
        ensureApplication();
        q.setStatement(QStringLiteral("select * from dw order by id"));
        EXPECT_TRUE(q.open());
    }
    // Clears the handler so that a later test never runs a lambda that refers to this test's
    // variables.
    ~EditDialogTest() override { Modal::setHandler({}); }
    // db is declared before q, so the connection exists when q is built from it.
    TempDb db;
    Dataset q{db.connection(), QStringLiteral("dw")};

    // Types text one character at a time, as the keyboard does (Chinese too).
    static void type(QWidget *w, const QString &text)
    {
        for (QChar c : text) {
            // A key event with code 0 and text carries just the character, so Chinese text can be
            // typed without key codes.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &press);
        }
    }
};

TEST_F(EditDialogTest, EnterMovesThroughTheFieldsAndSavesFromTheLast)
{
    UnitDialog d(q);
    d.show();
    EXPECT_EQ(d.focusWidget(), d.name); // focus on the first field when shown
    QTest::keyClick(d.name, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.kind);
    QTest::keyClick(d.kind, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.amount);
    EXPECT_EQ(d.saves, 0);
    MsgRecorder rec;
    // Keypad Enter on the last field saves just as Return does. The name is empty, so save shows
    // the empty-name message.
    QTest::keyClick(d.amount, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(d.saves, 1);
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("单位不可为空！")});
    // The drop-down kept its items: Enter did not add one.
    EXPECT_EQ(d.kind->count(), 2);
}

TEST_F(EditDialogTest, AddModeStaysOpenWithEmptiedFieldsEditModeCloses)
{
    MsgRecorder rec;
    int shown = 0;
    // Modal::exec calls this handler for each dialog, once for the add dialog and once for the
    // edit dialog.
    Modal::setHandler([&](QDialog &dlg) {
        auto &d = static_cast<UnitDialog &>(dlg);
        ++shown;
        if (d.isAdd()) {
            EXPECT_EQ(s(d.findChild<QLabel *>(QStringLiteral("ST1"))->text()), "新增");
            type(d.name, QStringLiteral("  瓶 "));
            d.kind->setEditText(QStringLiteral("盒"));
            type(d.amount, QStringLiteral("5"));
            // Return on the last field saves. After an add-mode save, the fields are emptied, the
            // amount resets to "0", the kept kind stays, and focus returns to the name.
            QTest::keyClick(d.amount, Qt::Key_Return);
            // Stored trimmed; the dialog is still open and ready for the next.
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(s(d.name->text()), "");
            EXPECT_EQ(s(d.amount->text()), "0");
            EXPECT_EQ(s(d.kind->currentText()), "盒");
            EXPECT_EQ(d.focusWidget(), d.name);
            // The same name again is refused.
            type(d.name, QStringLiteral("瓶"));
            d.saveButton()->click();
            EXPECT_EQ(rec.lastText(), QStringLiteral("单位不可重复！"));
            EXPECT_TRUE(d.isVisible());
            // Escape closes the dialog rejected, so the second "瓶" is never stored.
            QTest::keyClick(&d, Qt::Key_Escape);
            EXPECT_FALSE(d.isVisible());
        } else {
            EXPECT_EQ(s(d.modeText()), "修改");
            d.name->setText(QStringLiteral("瓶子"));
            d.saveButton()->click();
            EXPECT_FALSE(d.isVisible());
        }
        return int(QDialog::Rejected);
    });

    {
        UnitDialog add(q);
        add.setMode(EditDialog::Mode::Add);
        EXPECT_EQ(Modal::exec(add), QDialog::Rejected);
    }
    // Only one row exists: the duplicate was refused.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(s(q.text(QStringLiteral("dw"))), "瓶");

    UnitDialog edit(q);
    edit.setMode(EditDialog::Mode::Edit);
    // This edit dialog does not read the row itself, so the name is filled in by hand.
    edit.name->setText(q.text(QStringLiteral("dw")));
    // exec reports Accepted after the edit-mode save closes the dialog, even though the handler
    // returns Rejected.
    EXPECT_EQ(Modal::exec(edit), QDialog::Accepted);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(s(q.text(QStringLiteral("dw"))), "瓶子");
    EXPECT_EQ(q.recordCount(), 1);
}

} // namespace
