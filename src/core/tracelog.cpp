#include "tracelog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TraceLog {
namespace {

// Read by the signal handlers: plain values only.
volatile sig_atomic_t logFd = -1;
volatile sig_atomic_t crashing = 0;
volatile sig_atomic_t utcOffset = 0; // seconds, taken when the handlers are installed

QMutex lock; // for the ordinary writes; never taken in a signal handler
QString folderPath;
qint64 written = 0; // size of the open log
QtMessageHandler previousQtHandler = nullptr;

QString markName()
{
    return QStringLiteral("运行记录.running");
}

// ---- pieces that are safe inside a signal handler

void put(int fd, const char *text, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, text, n);
        if (w <= 0)
            return;
        text += w;
        n -= size_t(w);
    }
}

void put(int fd, const char *text)
{
    put(fd, text, std::strlen(text));
}

void putNumber(int fd, long long v, int width = 0)
{
    char buf[24];
    int i = sizeof buf;
    const bool negative = v < 0;
    unsigned long long u = negative ? 0ull - (unsigned long long)v : (unsigned long long)v;
    do {
        buf[--i] = char('0' + u % 10);
        u /= 10;
    } while (u > 0 && i > 1);
    while (int(sizeof buf) - i < width && i > 1)
        buf[--i] = '0';
    if (negative)
        buf[--i] = '-';
    put(fd, buf + i, sizeof buf - size_t(i));
}

// The local time as "yyyy-MM-dd hh:mm:ss" from time() and the offset taken
// beforehand: localtime() is not safe here.
void putTime(int fd)
{
    const long long t = (long long)::time(nullptr) + utcOffset;
    long long days = t / 86400;
    long long secs = t % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Days since 1970-01-01 to the civil date (proleptic Gregorian).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    putNumber(fd, y, 4);
    put(fd, "-");
    putNumber(fd, m, 2);
    put(fd, "-");
    putNumber(fd, d, 2);
    put(fd, " ");
    putNumber(fd, secs / 3600, 2);
    put(fd, ":");
    putNumber(fd, secs / 60 % 60, 2);
    put(fd, ":");
    putNumber(fd, secs % 60, 2);
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV（非法内存访问）";
    case SIGBUS:
        return "SIGBUS（总线错误）";
    case SIGFPE:
        return "SIGFPE（算术错误）";
    case SIGILL:
        return "SIGILL（非法指令）";
    case SIGABRT:
        return "SIGABRT（程序中止）";
    case SIGTERM:
        return "SIGTERM（被要求结束，例如关机或注销时程序还开着）";
    case SIGHUP:
        return "SIGHUP（终端或会话已关闭）";
    case SIGINT:
        return "SIGINT（被中断）";
    }
    return "未知信号";
}

void writeBacktrace(int fd)
{
    put(fd, "\n调用栈：\n");
    void *frames[64];
    const int n = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, n, fd);
    put(fd, "\n");
    ::fsync(fd);
}

void onSignal(int sig)
{
    if (!crashing) {
        crashing = 1;
        const int fd = logFd;
        if (fd >= 0) {
            putTime(fd);
            put(fd, " [异常结束] 收到信号 ");
            putNumber(fd, sig);
            put(fd, " ");
            put(fd, signalName(sig));
            writeBacktrace(fd);
        }
    }
    // The default action ends the program (the handler was reset on entry;
    // the signal raised here arrives when the handler returns).
    ::raise(sig);
}

void onSignalInfo(int sig, siginfo_t *, void *)
{
    onSignal(sig);
}

void onTerminate()
{
    if (!crashing) {
        crashing = 1;
        // Not a signal handler: the exception's text may be read.
        QByteArray what = "未处理的异常";
        if (std::exception_ptr e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &x) {
                what += "：";
                what += x.what();
            } catch (...) {
            }
        } else {
            what = "std::terminate 被调用";
        }
        const int fd = logFd;
        if (fd >= 0) {
            putTime(fd);
            put(fd, " [异常结束] ");
            put(fd, what.constData());
            writeBacktrace(fd);
        }
    }
    std::abort();
}

void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg)
        write(QStringLiteral("Qt错误"), message);
    else if (type == QtFatalMsg)
        write(QStringLiteral("Qt致命错误"), message);
    if (previousQtHandler)
        previousQtHandler(type, context, message);
}

// ---- ordinary pieces

QString pathOf(const QString &name)
{
    return QDir(folderPath).filePath(name);
}

int openLog(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

// Starts a new log when the open one would grow past MaxBytes; the old one
// keeps one generation. Called with `lock` held.
void rotateFor(qint64 bytes)
{
    if (logFd < 0 || written + bytes <= MaxBytes || written == 0)
        return;
    const QString log = pathOf(fileName());
    const QString old = pathOf(oldFileName());
    QFile::remove(old);
    QFile::rename(log, old);
    const int fd = openLog(log);
    const int before = logFd;
    logFd = fd;
    if (before >= 0)
        ::close(before);
    written = 0;
}

void putLine(const QByteArray &line)
{
    QMutexLocker guard(&lock);
    rotateFor(line.size());
    if (logFd < 0)
        return;
    put(logFd, line.constData(), size_t(line.size()));
    written += line.size();
}

bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString fileName()
{
    return QStringLiteral("运行记录.log");
}

QString oldFileName()
{
    return QStringLiteral("运行记录.old.log");
}

Start start(const QString &folder)
{
    finish();
    Start r;
    {
        QMutexLocker guard(&lock);
        folderPath = folder;
        r.logPath = pathOf(fileName());
        // A mark left by a run that is gone: that run ended abnormally. The
        // mark of a run still going (another copy of the program) is not.
        QFile mark(pathOf(markName()));
        if (mark.open(QIODevice::ReadOnly)) {
            const qint64 pid = mark.readAll().trimmed().toLongLong();
            r.lastRunAbnormal = pid != qint64(::getpid()) && !processAlive(pid);
            mark.close();
        }
        if (QFileInfo(r.logPath).size() > MaxBytes) {
            QFile::remove(pathOf(oldFileName()));
            QFile::rename(r.logPath, pathOf(oldFileName()));
        }
        logFd = openLog(r.logPath);
        written = logFd >= 0 ? QFileInfo(r.logPath).size() : 0;
        if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            mark.write(QByteArray::number(qint64(::getpid())));
            mark.close();
        }
    }
    if (r.lastRunAbnormal)
        write(QStringLiteral("启动"), QStringLiteral("上次运行没有正常结束"));
    const QString version = QCoreApplication::applicationVersion();
    write(QStringLiteral("启动"), QStringLiteral("程序启动%1，进程 %2")
                                     .arg(version.isEmpty() ? QString() : QStringLiteral("（版本 %1）").arg(version))
                                     .arg(qint64(::getpid())));
    return r;
}

void finish()
{
    if (logFd < 0)
        return;
    write(QStringLiteral("退出"), QStringLiteral("程序正常退出"));
    QMutexLocker guard(&lock);
    QFile::remove(pathOf(markName()));
    const int fd = logFd;
    logFd = -1;
    ::close(fd);
    written = 0;
}

bool isStarted()
{
    return logFd >= 0;
}

QString logPath()
{
    return folderPath.isEmpty() ? QString() : pathOf(fileName());
}

void write(const QString &kind, const QString &text)
{
    if (logFd < 0)
        return;
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" [")
                         + kind + QStringLiteral("] ") + flat + u'\n';
    putLine(line.toUtf8());
}

void installCrashHandlers()
{
    utcOffset = QDateTime::currentDateTime().offsetFromUtc();
    // The first backtrace() loads what it needs; later ones in a signal
    // handler then allocate nothing.
    void *frames[4];
    ::backtrace(frames, 4);

    // A stack of its own, so that a stack overflow can still be written.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa{};
    sa.sa_sigaction = onSignalInfo;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &sa, nullptr);
    std::set_terminate(onTerminate);
    previousQtHandler = qInstallMessageHandler(onQtMessage);
}

} // namespace TraceLog
