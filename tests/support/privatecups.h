#pragma once

// A print service of the test's own: tests/support/private-cupsd starts cupsd
// in a temporary folder, listening on a socket there, and this process (Qt
// and libcups alike) is pointed at it; it is stopped when this ends. Queues
// are cups-filters' Generic PDF printer writing into a file of the folder.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <memory>

class PrivateCups
{
public:
    PrivateCups() : m_dir(std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/salon-cups-XXXXXX"))) {}
    ~PrivateCups()
    {
        stop();
        cupsSetServer(nullptr);
        qunsetenv("CUPS_SERVER");
    }

    // Starts the service; false with the reason in `error`.
    bool start(QString *error)
    {
        if (!m_dir->isValid())
            return false;
        if (!script({QStringLiteral("start"), m_dir->path()}, error))
            return false;
        m_socket = m_dir->filePath(QStringLiteral("cups.sock"));
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        cupsSetServer(m_socket.toLocal8Bit().constData());
        return true;
    }
    void stop() { script({QStringLiteral("stop"), m_dir->path()}); }

    // A PDF queue writing to out(name); `pageSize` ("58x210mm") makes it a
    // roll printer's queue that takes any page size, that one by default.
    bool addQueue(const QString &name, QString *error, const QString &pageSize = {})
    {
        QStringList args{QStringLiteral("queue"), m_dir->path(), name, out(name)};
        if (!pageSize.isEmpty())
            args << pageSize;
        return script(args, error);
    }
    // The service's own tools (cupsdisable, cupsreject, lpadmin) on it.
    bool admin(const QString &tool, const QStringList &args, QString *error = nullptr)
    {
        return run(tool, QStringList{QStringLiteral("-h"), m_socket} + args, error);
    }
    QString out(const QString &queue) const { return m_dir->filePath(QStringLiteral("out/%1.pdf").arg(queue)); }
    QString path() const { return m_dir->path(); }

    struct Pdf
    {
        bool done = false; // the job left the queue
        int pages = 0;
        QSizeF pageMm;     // the first page
    };
    // Waits until the job has left the queue and reads what the queue
    // wrote (poppler's pdfinfo); the file is emptied for the next job.
    Pdf printed(const QString &queue, int job)
    {
        Pdf pdf;
        QElapsedTimer clock;
        clock.start();
        while (!pdf.done && clock.elapsed() < 30000) {
            cups_job_t *jobs = nullptr;
            const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
            for (int i = 0; i < n; ++i)
                if (jobs[i].id == job && jobs[i].state >= IPP_JSTATE_CANCELED)
                    pdf.done = true;
            cupsFreeJobs(n, jobs);
            if (!pdf.done)
                QThread::msleep(100);
        }
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {out(queue)});
        p.waitForFinished(30000);
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        if (pages.hasMatch())
            pdf.pages = pages.captured(1).toInt();
        if (size.hasMatch())
            pdf.pageMm = QSizeF(size.captured(1).toDouble() * 25.4 / 72, size.captured(2).toDouble() * 25.4 / 72);
        QFile::resize(out(queue), 0);
        return pdf;
    }

private:
    bool script(const QStringList &args, QString *error = nullptr)
    {
        return run(QStringLiteral("bash"),
                   QStringList{QStringLiteral(QT_TESTCASE_SOURCEDIR "/../support/private-cupsd")} + args, error);
    }
    static bool run(const QString &program, const QStringList &args, QString *error)
    {
        QProcess p;
        p.start(program, args);
        const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (error)
            *error = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
        return ok;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_socket;
};
