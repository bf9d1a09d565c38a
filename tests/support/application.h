#pragma once

#include "widgets/fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace TestSupport {

// The window tests need one application object, offscreen, with the
// program's font; it lives for the whole test run.
inline void ensureApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "salon_tests";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    Fonts::applyApplicationFont();
}

// Types text one character at a time, as the keyboard does (Chinese too).
inline void type(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

} // namespace TestSupport
