// The spreadsheet readers on the crafted hostile files: the time to refuse
// each, and the memory that reading it takes. The memory is the peak resident
// size of a child process that reads the file once, less that of a child
// that reads nothing (counter "kb_over_idle"), so the figure is the reading's
// own and not what earlier runs left in this process.
#include "reports/import.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Crafted = QStringLiteral(SALON_SOURCE_DIR "/tests/reports/data/crafted/");

// The peak resident size, in KB, of a child that reads `path` (nothing when
// empty).
long childPeakKb(const QString &path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (!path.isEmpty())
            BatchImport::readSheet(path);
        _exit(0);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    return usage.ru_maxrss;
}

void readSheet(benchmark::State &state, const char *file)
{
    const QString path = Crafted + QString::fromLatin1(file);
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(BatchImport::readSheet(path, &error));
    }
    state.counters["kb_over_idle"] = double(childPeakKb(path) - childPeakKb(QString()));
}

BENCHMARK_CAPTURE(readSheet, column_zzzzzz, "column_zzzzzz.xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, row_2000000000, "row_2000000000.xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, row_attribute_2000000000, "row_attribute_2000000000.xlsx")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, last_cell_xfd1048576, "last_cell_xfd1048576.xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, inflates_150mb, "inflates_150mb.xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, inflates_150mb_elements, "inflates_150mb_elements.xlsx")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, freexl_crash, "freexl_crash.xls")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
