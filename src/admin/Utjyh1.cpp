/*
 * Implements the operator dialog as one form whose hidden label ST1 carries a mode mark. prepare
 * writes the mark, caption and labels, and showEvent and save read the mark back to choose the
 * focus and the save path. Adding appends a row to the shared query DM1->AQyhsz1 after a
 * uniqueness check on the connection. Changing uses the row that query stands on, and changing
 * one's own password reopens the query on the named operator. Both password changes go through
 * storeNewPassword, which checks the old password against the stored hash before writing the new
 * hash. If prepare never runs, the mark stays empty and save does nothing.
 */
#include "Utjyh1.h"

#include "operators.h"

#include "core/password.h"
#include "db/datamodule.h"
#include "widgets/editdialog.h"
#include "widgets/msg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// showEvent and save compare these marks as text, so each must stay distinct; prepare also uses
// them as the window title.
const QString AddMark = QStringLiteral("新增操作员");
const QString ChangeMark = QStringLiteral("修改操作员");
const QString MineMark = QStringLiteral("更改我的密码");
} // namespace

TFtjyh1::TFtjyh1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFtjyh1"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    ST1 = new QLabel(this);
    ST1->setObjectName(QStringLiteral("ST1"));
    // ST1 is never shown; it only carries the mode mark.
    ST1->hide();
    ST3 = new QLabel(QStringLiteral("用户密码"), this);
    ST3->setObjectName(QStringLiteral("ST3"));
    ST4 = new QLabel(QStringLiteral("密码确认"), this);
    ST4->setObjectName(QStringLiteral("ST4"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3->setEchoMode(QLineEdit::Password);
    // Return moves from the name to the first password field, then to the second; Return in the
    // last field saves, just like the save button.
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, Edit3, [this] { Edit3->setFocus(); });
    connect(Edit3, &QLineEdit::returnPressed, this, &TFtjyh1::save);

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        // With auto-default off, Return in the fields is handled only by the returnPressed
        // connections above and does not also press a button.
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &TFtjyh1::save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("用户名称"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(ST3, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(ST4, 2, 0);
    grid->addWidget(Edit3, 2, 1);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(340);
}

void TFtjyh1::prepare(Mode mode, const QString &name)
{
    // Change gives ChangeMark; any mode other than Add or Change, that is ChangeMine, gives
    // MineMark.
    const QString mark = mode == Add ? AddMark : mode == Change ? ChangeMark : MineMark;
    ST1->setText(mark);
    setWindowTitle(mark);
    // The password fields are cleared in every mode, so a reused dialog never keeps an earlier
    // entry.
    Edit2->clear();
    Edit3->clear();
    if (mode == Add) {
        Edit1->clear();
        Edit1->setReadOnly(false);
        ST3->setText(QStringLiteral("用户密码"));
        ST4->setText(QStringLiteral("密码确认"));
    } else {
        Edit1->setText(name);
        Edit1->setReadOnly(true);
        ST3->setText(QStringLiteral("原设密码"));
        ST4->setText(QStringLiteral("新设密码"));
    }
}

void TFtjyh1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the name when adding; otherwise it goes straight to the old password, since
    // the name is read-only.
    if (ST1->text() == AddMark)
        Edit1->setFocus();
    else
        Edit2->setFocus();
}

void TFtjyh1::save()
{
    // An empty or unknown mark matches no branch and saves nothing.
    if (ST1->text() == AddMark)
        saveNew();
    else if (ST1->text() == ChangeMark)
        saveChange();
    else if (ST1->text() == MineMark)
        saveMine();
}

void TFtjyh1::saveNew()
{
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        Msg::info(this, QStringLiteral("用户名称不可为空！"));
        Edit1->setFocus();
        return;
    }
    // Both entries are trimmed before comparing, and the trimmed first entry is the one hashed;
    // the change paths use the text as typed.
    if (Edit2->text().trimmed() != Edit3->text().trimmed()) {
        Msg::info(this, QStringLiteral("密码前后不一致！"));
        Edit3->setFocus();
        return;
    }
    // Asked on the connection, so that the operator list keeps its row; a
    // check that cannot run adds nothing.
    if (!EditDialog::checkUnique(this, DM1->ADOC1, QStringLiteral("yhsz"), {{QStringLiteral("yhmc"), name}},
                                 QStringLiteral("用户名称不可重复！"))) {
        Edit1->setFocus();
        return;
    }
    // If the operator list has not opened the shared query, it is opened on every operator here so
    // the new row can be appended.
    Dataset &q = DM1->AQyhsz1;
    if (!q.isOpen()) {
        q.setStatement(Operators::everyOperator());
        q.open();
    }
    if (!q.append()) {
        Msg::warn(this, QStringLiteral("保存失败：") + q.lastError());
        return;
    }
    q.set(QStringLiteral("yhmc"), name);
    q.set(QStringLiteral("yhmm"), Password::hash(Edit2->text().trimmed()));
    // cancel drops the pending row before the error is shown, so the query does not keep a
    // half-filled insert.
    if (!q.post()) {
        q.cancel();
        Msg::warn(this, QStringLiteral("保存失败：") + q.lastError());
        return;
    }
    // The dialog stays open for the next operator.
    Edit1->clear();
    // The password fields are cleared along with the name so the next operator starts blank.
    Edit2->clear();
    Edit3->clear();
    Edit1->setFocus();
}

void TFtjyh1::saveChange()
{
    // The operator list's query stands on the operator to change.
    Dataset &q = DM1->AQyhsz1;
    // With no open query or no rows there is no current operator, and nothing is saved, without
    // any message.
    if (!q.isOpen() || q.isEmpty())
        return;
    storeNewPassword(q, QStringLiteral("修改成功！"));
}

void TFtjyh1::saveMine()
{
    Dataset &q = DM1->AQyhsz1;
    // Closing drops whatever the operator list had open on this shared query; afterwards it holds
    // only the named operator's row.
    q.close();
    q.setStatement(Operators::operatorNamed(), {{QStringLiteral(":yhmc"), Edit1->text()}});
    // If the query cannot open or the name matches no row, nothing is saved and no message is
    // shown.
    if (!q.open() || q.isEmpty())
        return;
    storeNewPassword(q, QStringLiteral("密码更改成功！"));
}

void TFtjyh1::storeNewPassword(Dataset &q, const QString &successText)
{
    // In both change modes Edit2 holds the old password, checked against the stored hash of the
    // current row.
    if (!Password::verify(Edit2->text(), q.text(QStringLiteral("yhmm")))) {
        Msg::info(this, QStringLiteral("原密码录入错误！"));
        return;
    }
    if (!q.edit()) {
        Msg::warn(this, QStringLiteral("保存失败：") + q.lastError());
        return;
    }
    q.set(QStringLiteral("yhmm"), Password::hash(Edit3->text()));
    if (!q.post()) {
        q.cancel();
        // On a conflict, the dataset's own text is shown and the query is refreshed before
        // returning; the dialog stays open for another try.
        if (q.lastErrorIsConflict()) {
            Msg::warn(this, q.lastError());
            q.refresh();
            return;
        }
        Msg::warn(this, QStringLiteral("保存失败：") + q.lastError());
        return;
    }
    Msg::info(this, successText);
    // Only a successful password change closes the dialog; adding keeps it open.
    accept();
}
