// Start-up on the generated shop (shop.h), from starting to the login window
// shown: after the file was dropped from the operating system's page cache
// (as after a reboot, the first start of every working day), and warm. The
// splash's second is part of it, as in the program. Target: 2 s cold. Then
// the read of every page that follows the login in the background, cold.
#include "app/filecheck.h"
#include "app/startup.h"
#include "shop.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drops a file from the page cache; no root needed. Written pages are put on
// the disk first: dirty pages are not dropped.
void dropFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return; // no write-ahead log beside the file
    ::fdatasync(fd);
    if (::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0)
        std::fprintf(stderr, "posix_fadvise failed on %s\n", qPrintable(path));
    ::close(fd);
}

// The share of the file's pages in the page cache (mincore), 0..1.
double cached(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return 0;
    struct stat st = {};
    ::fstat(fd, &st);
    double share = 0;
    if (st.st_size > 0) {
        void *map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = ::sysconf(_SC_PAGESIZE);
            const size_t pages = (size_t(st.st_size) + size_t(page) - 1) / size_t(page);
            std::vector<unsigned char> in(pages);
            if (::mincore(map, size_t(st.st_size), in.data()) == 0)
                share = double(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }))
                        / double(pages);
            ::munmap(map, size_t(st.st_size));
        }
    }
    ::close(fd);
    return share;
}

struct Run
{
    double toLogin = -1; // ms from the start to the login window
    double database = -1; // ms from the start to the database opened and checked
};

// The program's start-up on `folder` up to the login window, which is
// cancelled there.
Run startUp(const QString &folder)
{
    Run run;
    QElapsedTimer t;
    Modal::setHandler([&](QDialog &d) {
        if (d.objectName() == QStringLiteral("TFdl1") && run.toLogin < 0)
            run.toLogin = double(t.nsecsElapsed()) / 1e6;
        return int(QDialog::Rejected);
    });
    QStringList messages;
    Msg::setHandler([&](const Msg::Message &m) {
        messages << m.text;
        return Msg::Answer::No;
    });
    t.start();
    {
        Startup s(folder);
        s.setWait([&](int ms) {
            // Called once the database is open and checked, for what is
            // left of the splash's second.
            run.database = double(t.nsecsElapsed()) / 1e6;
            QElapsedTimer w;
            w.start();
            while (w.elapsed() < ms) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
                QThread::msleep(10);
            }
        });
        if (s.run() != Startup::Result::LoginCancelled || !messages.isEmpty())
            qFatal("start-up did not reach the login: %s", qPrintable(messages.join(u'|')));
    }
    Modal::setHandler({});
    Msg::setHandler({});
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString file = BenchShop::path();
    const QString folder = QFileInfo(file).absolutePath();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::printf("shop: %s, %.0f MB\n", qPrintable(file), double(QFileInfo(file).size()) / 1e6);

    startUp(folder); // the first start may bring the file to this version
    std::vector<double> cold, coldDb, warm, warmDb;
    for (int i = 0; i < runs; ++i) {
        dropFromCache(file);
        dropFromCache(file + QStringLiteral("-wal"));
        const double left = cached(file);
        const Run c = startUp(folder);
        const double read = cached(file);
        const Run w = startUp(folder);
        std::printf("run %d: cold %.0f ms to the login (database %.0f ms; file cached %.1f%% before, %.1f%% after); "
                    "warm %.0f ms (database %.0f ms)\n",
                    i + 1, c.toLogin, c.database, left * 100, read * 100, w.toLogin, w.database);
        cold.push_back(c.toLogin);
        coldDb.push_back(c.database);
        warm.push_back(w.toLogin);
        warmDb.push_back(w.database);
    }
    const double target = 2000;
    std::printf("median of %d: cold start to the login %.0f ms (database %.0f ms), %.2f of the %.0f ms target; "
                "warm %.0f ms (database %.0f ms)\n",
                runs, median(cold), median(coldDb), median(cold) / target, target, median(warm), median(warmDb));

    // The check the login leaves to the background, on a cold file.
    dropFromCache(file);
    dropFromCache(file + QStringLiteral("-wal"));
    FileCheck check(file);
    QElapsedTimer t;
    t.start();
    check.start(QThread::LowestPriority);
    check.wait();
    std::printf("after the login, the background read of every page, cold: %.1f s (%s)\n", t.elapsed() / 1000.0,
                check.outcome() == FileCheck::Outcome::Sound ? "sound" : qPrintable(check.detail()));
    return 0;
}
