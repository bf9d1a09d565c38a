/*
 * Implements the shared look helpers and the reporting of failed reads and writes, which turns a
 * dataset's or connection's error into a message box through Msg. Both kinds of report ask
 * isDamage() first. Damaged and NotADatabase get the longer text built by damagedText(), and any
 * other kind shows the engine's text alone. Read failures go through Msg::errorOnce. Their key is
 * the failing source, or one shared static key for damage, so repeated reads within one operator
 * action show a single box.
 */
#include "look.h"

#include "db/dataset.h"
#include "msg.h"

#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace Look {

void cream(QWidget *widget)
{
    // Without auto-fill the Window colour set below is not painted behind a child widget, so the
    // cream would not show.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, Cream);
    widget->setPalette(p);
}

void pickerFilled(QLineEdit *field, const QString &hint)
{
    field->setReadOnly(true);
    field->setPlaceholderText(hint);
    field->setToolTip(hint);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, PickerFilled);
    field->setPalette(p);
}

bool isPickerFilled(const QLineEdit *field)
{
    // The field is recognised by all three marks pickerFilled() leaves, so a field given an empty
    // hint is not counted as picker-filled.
    return field->isReadOnly() && field->palette().color(QPalette::Base) == PickerFilled
           && !field->placeholderText().isEmpty();
}

bool confirmDelete(QWidget *parent, Dataset &q, const QString &question)
{
    if (!Msg::ask(parent, question))
        return false;
    // The row is removed only after the operator confirms. A failed remove goes to
    // reportWriteFailure, so a damaged file gets the restore advice instead of a bare engine text.
    if (!q.remove()) {
        reportWriteFailure(parent, q);
        return false;
    }
    return true;
}

namespace {

// A damaged file in words an owner acts on: what happened, the engine's
// word, what to do.
QString damagedText(const QString &lead, const QString &consequence, const QString &engineText)
{
    return lead + QStringLiteral("数据文件已损坏，") + consequence + QStringLiteral("\n%1\n\n").arg(engineText)
           + QStringLiteral("请先停止录入，以免损坏扩大；然后用菜单“系统”中的“恢复数据库”，"
                            "从软件文件夹里的“数据备份库”选最近的备份文件恢复（恢复前的数据文件会另存一份）。");
}

} // namespace

QString readFailedText(const QString &engineText, Connection::Error kind)
{
    if (!isDamage(kind))
        return QStringLiteral("数据读取失败：") + engineText;
    return damagedText(QStringLiteral("数据读取失败："), QStringLiteral("有些数据读不出来。"), engineText);
}

void reportWriteFailure(QWidget *parent, const Dataset &q)
{
    if (isDamage(q.lastErrorKind()))
        Msg::error(parent, damagedText(QStringLiteral("数据保存失败："), QStringLiteral("这次的修改没有保存。"),
                                       q.lastError()));
    else
        Msg::warn(parent, q.lastError());
}

bool isDamage(Connection::Error kind)
{
    return kind == Connection::Error::Damaged || kind == Connection::Error::NotADatabase;
}

void reportReadFailure(QWidget *parent, const QString &engineText, Connection::Error kind, const void *source)
{
    // A damaged file is one fault, however many reads meet it.
    static const char damage = 0;
    // Every damage report shares the address of this static as its key, whatever its source, so it
    // shows once per action. Other failures are keyed by `source`, and all calls with a null
    // source share one key.
    Msg::errorOnce(parent, readFailedText(engineText, kind), isDamage(kind) ? &damage : source);
}

void reportReadFailure(QWidget *parent, const Dataset &q)
{
    reportReadFailure(parent, q.lastError(), q.lastErrorKind(), &q);
}

void reportReadFailure(QWidget *parent, const Connection &c)
{
    reportReadFailure(parent, c.errorText(), c.error(), &c);
}

} // namespace Look
