/*
 * Routes every message box through show(). With a handler installed, the handler answers.
 * Otherwise a QMessageBox is built from the Message's icon and buttons, its standard buttons get
 * Chinese captions, and its result is mapped back to Answer. info, warn, error and ask fill in the
 * caption and icon, and error also writes the text to the trace log. errorOnce remembers its keys
 * in shownOnce until the event loop next runs.
 */
#include "msg.h"

#include "core/tracelog.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <utility>

namespace {
Msg::Handler handler;
// The keys of errorOnce() shown in the current operator action.
QSet<const void *> shownOnce;
} // namespace

void Msg::setHandler(Handler h)
{
    handler = std::move(h);
    shownOnce.clear();
}

Msg::Answer Msg::show(QWidget *parent, const Message &m)
{
    if (handler)
        return handler(m);

    QMessageBox box(parent);
    box.setWindowTitle(m.caption);
    box.setText(m.text);
    switch (m.icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (m.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Ok, QStringLiteral("确定")},
        {QMessageBox::Cancel, QStringLiteral("取消")},
        {QMessageBox::Yes, QStringLiteral("是")},
        {QMessageBox::No, QStringLiteral("否")},
    };
    // button() gives null for a standard button the box does not have, so only the buttons present
    // are renamed.
    for (const auto &[which, caption] : captions)
        if (QAbstractButton *b = box.button(which))
            b->setText(caption);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Any result other than Ok, Yes or No, Cancel included, is reported as Cancel.
        return Answer::Cancel;
    }
}

void Msg::info(QWidget *parent, const QString &text)
{
    show(parent, {QStringLiteral("提示"), Icon::Information, text, Buttons::Ok});
}

void Msg::warn(QWidget *parent, const QString &text)
{
    show(parent, {QStringLiteral("警告"), Icon::Warning, text, Buttons::Ok});
}

void Msg::error(QWidget *parent, const QString &text)
{
    TraceLog::error(text);
    show(parent, {QStringLiteral("错误"), Icon::Error, text, Buttons::Ok});
}

bool Msg::ask(QWidget *parent, const QString &text, Buttons buttons)
{
    const Answer a = show(parent, {QStringLiteral("提示"), Icon::Question, text, buttons});
    // Cancel and No both count as a refusal.
    return a == Answer::Ok || a == Answer::Yes;
}

void Msg::errorOnce(QWidget *parent, const QString &text, const void *key)
{
    if (shownOnce.contains(key))
        return;
    error(parent, text);
    // Forgotten when the event loop runs again after the message, that is
    // when the operator's action has run to its end.
    if (shownOnce.isEmpty())
        QTimer::singleShot(0, [] { shownOnce.clear(); });
    shownOnce.insert(key);
}
