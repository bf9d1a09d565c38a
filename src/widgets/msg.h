#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through here, so that a test can
// record what the operator would see and answer it.
namespace Msg {

enum class Icon { Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message
{
    QString caption;
    Icon icon;
    QString text;
    Buttons buttons;
};

// Test seam: while a handler is installed it answers every message instead of
// a message box. An empty handler restores the real boxes. Either starts
// afresh: errorOnce() forgets what it showed.
using Handler = std::function<Answer(const Message &)>;
void setHandler(Handler handler);

Answer show(QWidget *parent, const Message &message);

// "提示" with the information icon: refused input, reports of success.
void info(QWidget *parent, const QString &text);
// "警告" with the warning icon: forbidden actions, closed or empty lists, limits.
void warn(QWidget *parent, const QString &text);
// "错误" with the error icon.
void error(QWidget *parent, const QString &text);
// "错误", but once per operator action for `key`: until the event loop runs
// again (the action has ended), another call with the same key shows nothing.
// For a fault that several reads of one action meet alike.
void errorOnce(QWidget *parent, const QString &text, const void *key);
// "提示" with the question icon; true when the operator answers OK (or Yes).
bool ask(QWidget *parent, const QString &text, Buttons buttons = Buttons::OkCancel);

} // namespace Msg
