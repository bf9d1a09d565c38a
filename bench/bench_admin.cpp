// Backup, its check and compaction of the generated shop (shop.h), beside a
// plain copy of the same file in the same run. The integrity check that
// restore runs on the chosen file is timed on its own, as is the quick check.
#include "admin/datafiles.h"
#include "db/connection.h"
#include "shop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace BenchShop;

QString scratch(const QString &name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

void BM_FileCopy(benchmark::State &state)
{
    const QString target = scratch(QStringLiteral("copy.bak"));
    for (auto _ : state) {
        QFile::remove(target);
        if (!QFile::copy(path(), target))
            state.SkipWithError("copy failed");
    }
    state.counters["MB"] = double(QFileInfo(path()).size()) / (1024 * 1024);
}

// The backup as the dialog runs it: copied under a temporary name, checked
// (key, quick check, version) and renamed onto the chosen name.
void BM_BackupWithQuickCheck(benchmark::State &state)
{
    Connection c(path());
    c.open();
    const QString target = scratch(QStringLiteral("ZUD20991231.bak"));
    for (auto _ : state) {
        const DataFiles::Result r = DataFiles::backup(c, target);
        if (!r.ok)
            state.SkipWithError(qPrintable(r.detail));
    }
}

void BM_QuickCheck(benchmark::State &state)
{
    for (auto _ : state)
        if (!DataFiles::checkFile(path(), false).ok())
            state.SkipWithError("check failed");
}

void BM_IntegrityCheck(benchmark::State &state)
{
    for (auto _ : state)
        if (!DataFiles::checkFile(path(), true).ok())
            state.SkipWithError("check failed");
}

// Compaction of a copy of the shop (the copy is made outside the timing).
void BM_Compaction(benchmark::State &state)
{
    const QString file = scratch(QStringLiteral("compact/REDIrid1.mdb"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        if (!QFile::copy(path(), file))
            state.SkipWithError("copy failed");
        Connection c(file);
        c.open();
        state.ResumeTiming();
        const DataFiles::Result r = DataFiles::compact(c);
        if (!r.ok)
            state.SkipWithError(qPrintable(r.detail));
    }
}

} // namespace

BENCHMARK(BM_FileCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupWithQuickCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegrityCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compaction)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchShop::runBenchmarks(argc, argv);
}
