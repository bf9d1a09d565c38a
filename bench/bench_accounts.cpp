// The debt lists on the generated shop (shop.h): the receivables and the
// payables windows opening on 100,000 rows each, as the menu opens them,
// beside reading the same rows through the raw SQLite C API.
#include "accounts/Uyffx1.h"
#include "accounts/Uysfx1.h"
#include "db/datamodule.h"
#include "shop.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace BenchShop;

template <class Window>
void openList(benchmark::State &state, int rows)
{
    TDM1 dm(path());
    DM1 = &dm;
    for (auto _ : state) {
        auto w = std::make_unique<Window>();
        w->show();
        QCoreApplication::processEvents();
        if (w->dataset()->recordCount() != rows)
            state.SkipWithError("not every row");
        state.PauseTiming();
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    DM1 = nullptr;
}

void rawList(benchmark::State &state, const char *sql, int rows)
{
    sqlite3 *db = openRaw(path());
    sqlite3_stmt *st = prepare(db, sql);
    for (auto _ : state)
        if (readAll(st) != rows)
            state.SkipWithError("not every row");
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

void BM_ReceivablesRaw(benchmark::State &state)
{
    rawList(state, "SELECT * FROM ysfx\norder by id", Receivables);
}

void BM_ReceivablesList(benchmark::State &state)
{
    openList<TFysfx1>(state, Receivables);
}

void BM_PayablesRaw(benchmark::State &state)
{
    rawList(state, "SELECT * FROM yffx\norder by id", Payables);
}

void BM_PayablesList(benchmark::State &state)
{
    openList<TFyffx1>(state, Payables);
}

} // namespace

BENCHMARK(BM_ReceivablesRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivablesList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayablesRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayablesList)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchShop::runBenchmarks(argc, argv);
}
