// Purchasing and stock on the generated shop (shop.h): the purchase posting
// and its un-audit beside the same statements through the raw SQLite C API;
// the stock list window on all 20,000 goods; the purchase statistics over all
// 200,000 purchase lines beside the same SQL through the raw API.
#include "core/session.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dataset.h"
#include "shop.h"
#include "stock/Ukcfx1.h"
#include "stock/stockposting.h"
#include "stock/stockqueries.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

using namespace BenchShop;

// Builds the purchase line that the rule path posts for goods g: one of 200 suppliers at random,
// price 12.5 and quantity 6. It draws from rng once, after the caller has drawn g. With the same
// seed, BM_PurchaseRule therefore picks the same goods and suppliers, in the same order, as
// BM_PurchaseRaw.
StockPosting::Line purchaseOf(int g, std::mt19937 &rng)
{
    StockPosting::Line l;
    l.rq = QStringLiteral("2099-12-31");
    l.who = QString::fromUtf8(supplier(1 + int(rng() % 200)));
    l.jsr = QStringLiteral("张师傅");
    l.lb = QStringLiteral("洗护类");
    l.txm = QString::fromLatin1(code(g));
    l.ppgg = QString::fromUtf8(name(g));
    l.dw = QStringLiteral("瓶");
    l.jg = Money::parse(u"12.5");
    l.sl = Money::parse(u"6");
    return l;
}

// The purchase's statements: the line, the goods row by its triple, its
// stock by the moving average.
struct RawPurchase
{
    // All five statements are prepared once here and reused by every call. book, add and unaudit
    // bind their values again before each step.
    explicit RawPurchase(sqlite3 *db)
        : db(db),
          line(prepare(db, "insert into cgfx (shbj, rq, ghs, jsr, lb, txm, ppgg, dw, jg, sl, je, bz) values "
                           "('已审核', '2099-12-31', ?1, '张师傅', '洗护类', ?2, ?3, '瓶', ?4, ?5, ?6, '')")),
          goods(prepare(db, "select id, lb, jj, kcsl, kcjg, kcje from sp where txm = ?1 and ppgg = ?2 and dw = ?3 "
                            "order by id limit 1")),
          stock(prepare(db, "update sp set kcsl = ?1, kcjg = ?2, kcje = ?3 where id = ?4")),
          read(prepare(db, "select shbj, lb, txm, ppgg, dw, jg, sl, je from cgfx where id = ?1")),
          undo(prepare(db, "update cgfx set shbj = '未审核' where id = ?1"))
    {
    }
    // BM_PurchaseRaw calls sqlite3_close_v2 before this destructor runs, and that leaves the
    // connection open until these finalizes release it.
    ~RawPurchase()
    {
        for (sqlite3_stmt *st : {line, goods, stock, read, undo})
            sqlite3_finalize(st);
    }

    // Books sl and je into the goods row of the triple.
    void book(const QByteArray &txm, const QByteArray &ppgg, qint64 sl, qint64 je)
    {
        bindText(goods, 1, txm);
        bindText(goods, 2, ppgg);
        bindText(goods, 3, "瓶");
        // Only the first row by id of the triple is read, and the unit is always bound as "瓶". A
        // missing row stops the program.
        if (sqlite3_step(goods) != SQLITE_ROW)
            qFatal("goods row missing");
        const qint64 id = sqlite3_column_int64(goods, 0);
        qint64 kcsl = sqlite3_column_int64(goods, 3), kcjg = sqlite3_column_int64(goods, 4),
               kcje = sqlite3_column_int64(goods, 5);
        // The columns are copied into locals before the reset, because after sqlite3_reset the row
        // can no longer be read. The reset also frees goods for the next call.
        sqlite3_reset(goods);
        kcsl += sl;
        kcje += je;
        // The old average stays when either total reaches zero. Otherwise it is kcje×10000/kcsl,
        // cut down to a multiple of 100. Example: starting from kcsl 30000 and kcje 400000, a
        // purchase of 60000 and 750000 gives 1150000×10000/90000 = 127777, which is stored as
        // 127700.
        if (kcsl != 0 && kcje != 0)
            kcjg = kcje * 10000 / kcsl / 100 * 100;
        sqlite3_bind_int64(stock, 1, kcsl);
        sqlite3_bind_int64(stock, 2, kcjg);
        sqlite3_bind_int64(stock, 3, kcje);
        sqlite3_bind_int64(stock, 4, id);
        step(db, stock);
    }

    qint64 add(const QByteArray &ghs, const QByteArray &txm, const QByteArray &ppgg)
    {
        // begin immediate takes the write lock at the first statement. The line insert and the
        // stock update then commit as one transaction.
        must(sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr), db, "begin");
        bindText(line, 1, ghs);
        bindText(line, 2, txm);
        bindText(line, 3, ppgg);
        // 125000 × 60000 / 10000 = 750000. Price, quantity and amount use the same ×10000 scale as
        // book's average, matching purchaseOf's 12.5 × 6.
        sqlite3_bind_int64(line, 4, 125000);
        sqlite3_bind_int64(line, 5, 60000);
        sqlite3_bind_int64(line, 6, 750000);
        step(db, line);
        // The id of the new cgfx row, which BM_PurchaseUnauditRaw hands to unaudit.
        const qint64 id = sqlite3_last_insert_rowid(db);
        book(txm, ppgg, 60000, 750000);
        must(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
        return id;
    }

    void unaudit(qint64 id)
    {
        must(sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_bind_int64(read, 1, id);
        if (sqlite3_step(read) != SQLITE_ROW)
            qFatal("line missing");
        // The text is copied into QByteArray before the reset below, because the column pointers
        // may not be read after it.
        const QByteArray txm = reinterpret_cast<const char *>(sqlite3_column_text(read, 2));
        const QByteArray ppgg = reinterpret_cast<const char *>(sqlite3_column_text(read, 3));
        const qint64 sl = sqlite3_column_int64(read, 6), je = sqlite3_column_int64(read, 7);
        sqlite3_reset(read);
        // Books the line's own sl and je negated, so kcsl and kcje return to their values before
        // add. kcjg is recomputed and can land on a different rounded value.
        book(txm, ppgg, -sl, -je);
        // The line stays in cgfx; only its shbj changes.
        sqlite3_bind_int64(undo, 1, id);
        step(db, undo);
        must(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    }

    sqlite3 *db;
    sqlite3_stmt *line, *goods, *stock, *read, *undo;
};

// Goods ids run from 1 to Goods.
int someGoods(std::mt19937 &rng)
{
    return 1 + int(rng() % Goods);
}

void BM_PurchaseRaw(benchmark::State &state)
{
    sqlite3 *db = openRaw(path());
    RawPurchase raw(db);
    std::mt19937 rng(5);
    for (auto _ : state) {
        // g is drawn before the supplier. purchaseOf(someGoods(rng), rng) uses the same order,
        // which keeps the two sequences equal.
        const int g = someGoods(rng);
        benchmark::DoNotOptimize(raw.add(supplier(1 + int(rng() % 200)), code(g), name(g)));
    }
    sqlite3_close_v2(db);
}

void BM_PurchaseRule(benchmark::State &state)
{
    Connection c(path());
    c.open();
    std::mt19937 rng(5);
    for (auto _ : state) {
        const auto r = StockPosting::addPurchase(c, purchaseOf(someGoods(rng), rng));
        if (!r.ok())
            state.SkipWithError(qPrintable(r.error));
    }
}

void BM_PurchaseUnauditRaw(benchmark::State &state)
{
    sqlite3 *db = openRaw(path());
    RawPurchase raw(db);
    std::mt19937 rng(6);
    for (auto _ : state) {
        // The purchase to be reversed is posted while timing is paused, so only unaudit is
        // measured. Supplier 1 keeps the draws to one per iteration.
        state.PauseTiming();
        const int g = someGoods(rng);
        const qint64 id = raw.add(supplier(1), code(g), name(g));
        state.ResumeTiming();
        raw.unaudit(id);
    }
    sqlite3_close_v2(db);
}

void BM_PurchaseUnauditRule(benchmark::State &state)
{
    Connection c(path());
    c.open();
    std::mt19937 rng(6);
    for (auto _ : state) {
        // Only unauditPurchase is timed; the purchase it reverses is posted while timing is
        // paused.
        state.PauseTiming();
        const auto added = StockPosting::addPurchase(c, purchaseOf(someGoods(rng), rng));
        state.ResumeTiming();
        const auto r = StockPosting::unauditPurchase(c, added.id);
        if (!r.ok())
            state.SkipWithError(qPrintable(r.error));
    }
}

// The stock list as the menu opens it: every goods row with its totals.
void BM_StockListOpen(benchmark::State &state)
{
    TDM1 dm(path());
    // The window reaches the data module through the global DM1. It is cleared before dm goes out
    // of scope.
    DM1 = &dm;
    for (auto _ : state) {
        auto w = std::make_unique<TFkcfx1>(TFkcfx1::Settings{QStringLiteral("系统管理员"), true, true});
        w->show();
        // Lets the shown window finish its queued work before its rows are counted.
        QCoreApplication::processEvents();
        if (w->dataset()->recordCount() != Goods)
            state.SkipWithError("not every goods row");
        // The window is destroyed and its events are flushed while timing is paused. Each timed
        // iteration therefore opens the list with none left open.
        state.PauseTiming();
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    DM1 = nullptr;
}

// Turns each binding into its toText() form for bindAll on the raw statement.
std::vector<std::pair<QString, QVariant>> rawBindings(const Bindings &b)
{
    std::vector<std::pair<QString, QVariant>> out;
    for (const auto &[name, value] : b)
        out.emplace_back(name, value.toText());
    return out;
}

const StockQueries::Statement &allStatistics()
{
    // Built once and shared, so both statistics benchmarks run the same SQL and bindings. The raw
    // one prepares the statement once and only binds it again each iteration.
    // BM_PurchaseStatistics sets and opens its dataset every time.
    static const StockQueries::Statement s = StockQueries::statistics({});
    return s;
}

void BM_PurchaseStatisticsRaw(benchmark::State &state)
{
    sqlite3 *db = openRaw(path());
    const QByteArray sql = allStatistics().sql().toUtf8();
    sqlite3_stmt *st = prepare(db, sql.constData());
    for (auto _ : state) {
        bindAll(st, rawBindings(allStatistics().bindings));
        benchmark::DoNotOptimize(readAll(st));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

void BM_PurchaseStatistics(benchmark::State &state)
{
    Connection c(path());
    c.open();
    Dataset q(c, QString());
    for (auto _ : state) {
        const StockQueries::Statement &s = allStatistics();
        if (!q.setStatement(s.lines, s.bindings, s.numberColumns) || !q.open())
            state.SkipWithError(qPrintable(q.lastError()));
        benchmark::DoNotOptimize(q.recordCount());
    }
}

} // namespace

// Each raw posting iteration commits a new cgfx row into the shop file, and the benchmarks that
// run later see those rows.
BENCHMARK(BM_PurchaseRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PurchaseRule)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PurchaseUnauditRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PurchaseUnauditRule)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StockListOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurchaseStatisticsRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurchaseStatistics)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchShop::runBenchmarks(argc, argv);
}
