// The accounts on the generated shop (shop.h): the receivables and the
// payables windows opening on 100,000 rows each, as the menu opens them,
// beside reading the same rows through the raw SQLite C API; the day's
// takings over one month (about 5,000 bills) beside the same SQL.
#include "accounts/Uyffx1.h"
#include "accounts/Uysfx1.h"
#include "accounts/takings.h"
#include "db/dataset.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "shop.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace BenchShop;

// Opens a list window the way the menu does, once per iteration, with the global data module
// pointed at a module on the shop file for the whole benchmark. Showing the window and processing
// its pending events is what gets timed. The record count must equal rows, so a window that loads
// only part of its list is reported as an error rather than as a fast result.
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
        // Destroying the window and flushing the events it posts are kept out of the timing, so
        // each iteration measures opening alone.
        state.PauseTiming();
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // The global is cleared while dm is still alive, so it never points at a destroyed module once
    // the function returns.
    DM1 = nullptr;
}

void rawList(benchmark::State &state, const char *sql, int rows)
{
    // One connection and one prepared statement serve every iteration, so only the reading of the
    // rows is timed.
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

const Takings::Statement &oneMonth()
{
    // Built on the first call only and shared by both takings benchmarks. Neither of them times
    // the building of the statement, and both run the same lines and bindings.
    static const Takings::Statement s = Takings::figures(QStringLiteral("2022-06-01"), QStringLiteral("2022-06-30"));
    return s;
}

void BM_TakingsMonthRaw(benchmark::State &state)
{
    sqlite3 *db = openRaw(path());
    // The statement's lines are joined with newlines into one SQL text, which is prepared once
    // outside the loop.
    const QByteArray sql = oneMonth().lines.join(u'\n').toUtf8();
    sqlite3_stmt *st = prepare(db, sql.constData());
    for (auto _ : state) {
        // Each named binding is bound again in every iteration, one at a time and as text, before
        // the rows are read.
        for (const auto &[name, value] : oneMonth().bindings)
            bindAll(st, {{name, value.toText()}});
        // Any result with fewer than 13 rows counts as an error.
        if (readAll(st) < 13)
            state.SkipWithError("figures missing");
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

void BM_TakingsMonth(benchmark::State &state)
{
    Connection c(path());
    c.open();
    Dataset q(c, QString());
    for (auto _ : state) {
        const Takings::Statement &s = oneMonth();
        // The dataset gets the statement again and is reopened in every iteration. Each timing
        // therefore includes setting the statement, running it and loading its rows; the count
        // goes to DoNotOptimize so the read is kept.
        if (!q.setStatement(s.lines, s.bindings, s.numberColumns) || !q.open())
            state.SkipWithError(qPrintable(q.lastError()));
        benchmark::DoNotOptimize(q.recordCount());
    }
}

} // namespace

BENCHMARK(BM_TakingsMonthRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TakingsMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivablesRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivablesList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayablesRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayablesList)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchShop::runBenchmarks(argc, argv);
}
