// The run log: what a run that ended unexpectedly leaves, and what the next
// start makes of it.
#include "core/tracelog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs the child program in `folder`, ending as `how` says; true when it
// ended by a signal (crashed or killed).
bool runChild(const QString &folder, const QString &how, int *exitCode = nullptr)
{
    QProcess child;
    child.setWorkingDirectory(folder);
    child.start(QStringLiteral(TRACE_CHILD), {folder, how});
    EXPECT_TRUE(child.waitForFinished(30000));
    if (exitCode)
        *exitCode = child.exitCode();
    return child.exitStatus() == QProcess::CrashExit;
}

TEST(TraceLog, ARunThatEndsUnexpectedlyLeavesItsTraceAndTheNextStartSaysSo)
{
    const struct
    {
        const char *how;
        const char *says;  // in the log; nullptr: nothing could be written
    } cases[] = {
        {"segv", "收到信号 11 SIGSEGV"},
        {"throw", "未处理的异常：库存数据不一致"},
        {"abort", "收到信号 6 SIGABRT"},
        {"term", "收到信号 15 SIGTERM"},
        {"kill", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        QTemporaryDir dir;
        EXPECT_TRUE(runChild(dir.path(), QString::fromLatin1(c.how)));
        const QString log = readAll(QDir(dir.path()).filePath(TraceLog::fileName()));
        // The error of the run, on one line.
        EXPECT_TRUE(log.contains(QStringLiteral("[错误] 数据读取失败： 第二行\n"))) << log.toStdString();
        if (c.says) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.says))) << log.toStdString();
            // A backtrace that names the function that failed.
            EXPECT_TRUE(log.contains(QStringLiteral("调用栈：")));
            EXPECT_TRUE(log.contains(QStringLiteral("traceChildFaultsHere"))) << log.toStdString();
        }
        if (c.how == std::string("abort")) {
            EXPECT_TRUE(log.contains(QStringLiteral("[Qt致命错误] 一个致命错误")));
        }
        EXPECT_FALSE(log.contains(QStringLiteral("程序正常退出")));

        const TraceLog::Start next = TraceLog::start(dir.path());
        EXPECT_TRUE(next.lastRunAbnormal);
        EXPECT_EQ(next.logPath, QDir(dir.path()).filePath(TraceLog::fileName()));
        TraceLog::finish();
        // Said once: the start after a normal end has nothing to say.
        EXPECT_FALSE(TraceLog::start(dir.path()).lastRunAbnormal);
        TraceLog::finish();
    }
}

TEST(TraceLog, ANormalEndLeavesNothingToReport)
{
    QTemporaryDir dir;
    int code = -1;
    EXPECT_FALSE(runChild(dir.path(), QStringLiteral("normal"), &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(readAll(QDir(dir.path()).filePath(TraceLog::fileName())).contains(QStringLiteral("程序正常退出")));
    EXPECT_FALSE(TraceLog::start(dir.path()).lastRunAbnormal);
    // This run, still going, is not one that ended abnormally either.
    EXPECT_FALSE(TraceLog::start(dir.path()).lastRunAbnormal);
    TraceLog::finish();
    EXPECT_FALSE(TraceLog::isStarted());
    TraceLog::error(QStringLiteral("after the end")); // goes nowhere
    EXPECT_FALSE(readAll(QDir(dir.path()).filePath(TraceLog::fileName())).contains(QStringLiteral("after the end")));
}

TEST(TraceLog, TheLogStaysSmallKeepingOneOlderGeneration)
{
    QTemporaryDir dir;
    TraceLog::start(dir.path());
    const QString line = QString(200, QChar(u'错'));
    for (int i = 0; i < 3 * TraceLog::MaxBytes / 600 + 10; ++i)
        TraceLog::error(QStringLiteral("%1 ").arg(i) + line);
    TraceLog::finish();
    const QString log = QDir(dir.path()).filePath(TraceLog::fileName());
    const QString old = QDir(dir.path()).filePath(TraceLog::oldFileName());
    EXPECT_LE(QFileInfo(log).size(), TraceLog::MaxBytes);
    EXPECT_LE(QFileInfo(old).size(), TraceLog::MaxBytes);
    EXPECT_GT(QFileInfo(old).size(), TraceLog::MaxBytes / 2);
    EXPECT_TRUE(readAll(log).contains(QStringLiteral("程序正常退出")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

} // namespace
