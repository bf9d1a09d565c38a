#pragma once

#include <QString>

// The program's run log: a small file in the program's folder that keeps the
// errors shown, the database's failures and, when the program ends
// unexpectedly (a fatal signal, an exception nobody caught), a backtrace. It
// is for whoever looks after the shop's computer; the shop reads it only when
// the next start points to it.
//
// A run is marked while it lasts (a file beside the log); the next start that
// finds the mark of a run that is no longer alive knows that run ended
// abnormally, whether it crashed, was killed or lost its power.
namespace TraceLog {

// "运行记录.log" and, once that grows past MaxBytes, the one before it as
// "运行记录.old.log" (the older one goes).
QString fileName();
QString oldFileName();
constexpr qint64 MaxBytes = 256 * 1024;

struct Start
{
    bool lastRunAbnormal = false; // the previous run ended without finish()
    QString logPath;              // the log's full path
};

// Opens the log in `folder` (rotating it when too large), says the run
// started, and marks the run. What the previous run left is returned. Writes
// before start() and after finish() go nowhere.
Start start(const QString &folder);
// The run ends normally: says so and takes the mark away.
void finish();
bool isStarted();
QString logPath();

// One line "yyyy-MM-dd hh:mm:ss [kind] text" (line breaks of the text become
// spaces).
void write(const QString &kind, const QString &text);
inline void error(const QString &text) { write(QStringLiteral("错误"), text); }
inline void database(const QString &text) { write(QStringLiteral("数据库"), text); }

// On SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, and on an exception nobody
// caught, writes what happened and a backtrace to the log, with calls that
// are safe inside a signal handler, then lets the default action end the
// program (the run's mark stays). SIGTERM, SIGHUP and SIGINT, which end the
// program from outside, are written the same way. Qt's critical and fatal messages are
// logged too. Call once, after start().
void installCrashHandlers();

} // namespace TraceLog
