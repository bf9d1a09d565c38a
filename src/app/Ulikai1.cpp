/*
 * Builds the lock dialog that asks the current operator's password again and ends only by accept
 * or reject. setOperator fills the read-only name and empties the password field, and each showing
 * puts the cursor in that field. unlock reads the operator's row by name through the shared
 * AQyhsz1 dataset of DM1 and accepts only when Password::verify matches the stored yhmm. Close
 * requests and Escape are swallowed, so the caller sees Accepted after a right password, or
 * Rejected after the cancel button.
 */
#include "Ulikai1.h"

#include "app/appqueries.h"
#include "core/password.h"
#include "db/datamodule.h"
#include "widgets/look.h"
#include "widgets/msg.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFlikai1::TFlikai1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFlikai1"));
    setWindowTitle(QStringLiteral("本系统已被锁定，请输入用户密码，解除锁定"));
    // No title-bar buttons: the window ends only by unlocking or ending the program.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    // Enter in the password field and the unlock button run the same check.
    connect(Edit2, &QLineEdit::returnPressed, this, &TFlikai1::unlock);

    BitBtn1 = new QPushButton(QStringLiteral("解锁"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        // With autoDefault off, Enter in the password field is handled by returnPressed alone and
        // does not also press a button.
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &TFlikai1::unlock);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("当前用户"), Edit1);
    form->addRow(QStringLiteral("用户密码"), Edit2);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 16);
    layout->setSpacing(14);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

void TFlikai1::setOperator(const QString &name)
{
    Edit1->setText(name);
    // A dialog that is reused never shows a password typed earlier.
    Edit2->clear();
}

void TFlikai1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is set after the base class has shown the dialog, so the operator can type at once.
    Edit2->setFocus();
}

void TFlikai1::unlock()
{
    Dataset &q = DM1->AQyhsz1;
    // AQyhsz1 is shared with other code, so it is closed before a new statement is set and opened
    // again.
    q.close();
    const auto named = AppQueries::operatorNamed(Edit1->text());
    q.setStatement(named.lines, named.bindings);
    // An operator who cannot be read says why; one deleted meanwhile cannot
    // unlock. The window stays either way.
    if (!q.open()) {
        Look::reportReadFailure(this, q);
        return;
    }
    // No row: the name no longer exists, and the dialog stays without a message.
    if (q.isEmpty())
        return;
    if (!Password::verify(Edit2->text(), q.text(QStringLiteral("yhmm")))) {
        Msg::info(this, QStringLiteral("密码错误，不可解锁！"));
        return;
    }
    // Accepted is what Modal::exec returns to the caller, which keeps the program running.
    accept();
}

void TFlikai1::closeEvent(QCloseEvent *event)
{
    // A close request from the window system is refused, so the lock cannot be dismissed that way.
    event->ignore();
}

void TFlikai1::keyPressEvent(QKeyEvent *event)
{
    // Escape must not lift the lock.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
