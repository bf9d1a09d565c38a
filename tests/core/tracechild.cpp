// A program that starts the run log in the folder it is given and then ends
// the way it is told: tracechild <folder> <normal|segv|throw|abort|term|kill>.
#include "core/tracelog.h"

#include <QCoreApplication>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

// Named, not inlined: the backtrace must show it.
__attribute__((noinline)) void traceChildFaultsHere(const QString &how)
{
    if (how == QLatin1String("segv")) {
        volatile int *nowhere = nullptr;
        *nowhere = 1;
    } else if (how == QLatin1String("throw")) {
        throw std::runtime_error("库存数据不一致");
    } else if (how == QLatin1String("abort")) {
        qFatal("一个致命错误");
    } else if (how == QLatin1String("term")) {
        ::kill(::getpid(), SIGTERM);
        ::pause();
    } else if (how == QLatin1String("kill")) {
        ::kill(::getpid(), SIGKILL);
    }
}

int main(int argc, char *argv[])
{
    // Crashing on purpose: no core file.
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    TraceLog::start(QString::fromLocal8Bit(argv[1]));
    TraceLog::installCrashHandlers();
    TraceLog::error(QStringLiteral("数据读取失败：\n第二行"));
    traceChildFaultsHere(QString::fromLocal8Bit(argv[2]));
    TraceLog::finish();
    return 0;
}
