#include "filecheck.h"

#include "db/connection.h"

#include <QMutexLocker>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// The calling thread yields the processor and the disk to everything else of
// the computer. QThread's priorities do not reach the scheduler on Linux:
// the thread's nice value and its I/O class do.
void lowerThisThread()
{
#ifdef Q_OS_LINUX
    const pid_t tid = pid_t(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, id_t(tid), 19);
#ifdef SYS_ioprio_set
    // The lowest level of the best-effort class: reads after everyone
    // else's, never starved outright as the idle class can be.
    constexpr int whoProcess = 1, classBestEffort = 2, classShift = 13;
    ::syscall(SYS_ioprio_set, whoProcess, int(tid), (classBestEffort << classShift) | 7);
#endif
#endif
}

} // namespace

FileCheck::FileCheck(const QString &path, QObject *parent) : QThread(parent), m_path(path)
{
    setObjectName(QStringLiteral("FileCheck"));
}

FileCheck::~FileCheck()
{
    stop();
}

void FileCheck::stop()
{
    {
        QMutexLocker guard(&m_lock);
        m_stop = true;
        if (m_connection)
            m_connection->interrupt();
    }
    wait();
}

void FileCheck::finish(Outcome outcome, const QString &detail)
{
    m_outcome = m_stop ? Outcome::Stopped : outcome;
    m_detail = detail;
    emit checked(m_outcome, m_detail);
}

void FileCheck::run()
{
    lowerThisThread();
    bool opened = false;
    {
        QMutexLocker guard(&m_lock);
        if (m_stop) {
            finish(Outcome::Stopped, {});
            return;
        }
        m_connection = std::make_unique<Connection>(m_path);
        // Reads the file as the program's own connection brought it to this
        // version, and leaves its log files to that connection.
        m_connection->setReader(true);
        opened = m_connection->open();
    }
    Outcome outcome = Outcome::Sound;
    QString detail;
    if (!opened) {
        const Connection::Error e = m_connection->error();
        outcome = e == Connection::Error::NotADatabase || e == Connection::Error::Damaged ? Outcome::Damaged
                                                                                           : Outcome::NotRun;
        detail = m_connection->errorText();
    } else if (const auto result = m_connection->integrityCheck(false); !result) {
        outcome = m_connection->error() == Connection::Error::Damaged ? Outcome::Damaged : Outcome::NotRun;
        detail = m_connection->errorText();
    } else if (*result != QStringLiteral("ok")) {
        outcome = Outcome::Damaged;
        detail = *result;
    }
    {
        QMutexLocker guard(&m_lock);
        m_connection.reset();
    }
    finish(outcome, detail);
}
