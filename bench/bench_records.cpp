// The consumption records on the generated shop of four years (1,000,000
// posted lines): the statistics without grouping and per employee, over all
// lines and over one month, and the commission over all lines, each through
// its window beside the same SQL through the raw SQLite C API; the un-audit
// of a 10-line bill beside its raw statements; the bill list opened on a
// month and on a year; the first page of the bill list's report over 10,000
// bills in the preview.
#include "shop.h"

#include "core/session.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dataset.h"
#include "reports/Udypreview1.h"
#include "sales/Uxsgl1.h"
#include "sales/Uxstj1.h"
#include "sales/Uxstj2.h"
#include "sales/bills.h"
#include "sales/posting.h"
#include "sales/salesqueries.h"
#include "widgets/daterange.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

using namespace BenchShop;

// The month and the year used by the ranged statistics and the bill lists. The all-lines
// statistics pass an empty range instead.
const SalesQueries::Range Month{QStringLiteral("2022-06-01"), QStringLiteral("2022-06-30")};
const SalesQueries::Range Year{QStringLiteral("2022-01-01"), QStringLiteral("2022-12-31")};

// Runs a statement through the raw API: its named parameters bound as the
// program binds them, every row stepped and every column read.
void rawRun(sqlite3 *db, const SalesQueries::Statement &s, benchmark::State &state)
{
    const QByteArray sql = s.sql().toUtf8();
    // Prepared and finalized on every call, so each iteration includes compiling the statement.
    sqlite3_stmt *st = prepare(db, sql.constData());
    for (const auto &[name, value] : s.bindings) {
        // Each binding is bound by its parameter name, looked up in the prepared statement. Text
        // values are bound as UTF-8 text and all others as 64-bit integers.
        const int i = sqlite3_bind_parameter_index(st, name.toUtf8().constData());
        if (value.isText())
            bindText(st, i, value.toText().toUtf8());
        else
            sqlite3_bind_int64(st, i, value.toInteger());
    }
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            // Integer columns are read as 64-bit integers and every other column through
            // sqlite3_column_text, so each value is read as a raw caller would read it.
            if (sqlite3_column_type(st, c) == SQLITE_INTEGER)
                benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
            else
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        }
        ++rows;
    }
    sqlite3_finalize(st);
    // An empty result is reported as an error, so a statement that matches nothing cannot pass for
    // a fast one. The rows counter keeps the count of the last iteration.
    if (rows == 0)
        state.SkipWithError("no rows");
    state.counters["rows"] = rows;
}

void raw(benchmark::State &state, const SalesQueries::Statement &s)
{
    // One raw connection serves all iterations and is closed after the loop.
    sqlite3 *db = openRaw(path());
    for (auto _ : state)
        rawRun(db, s, state);
    sqlite3_close_v2(db);
}

// The program's data module on the shop, the administrator logged in, every
// message answered.
struct Program
{
    // The data module is built in the initializer list, before the body points the global at it.
    // The body then starts an administrator session and makes the message handler answer Ok to any
    // message, so no message waits for input.
    Program() : dm(path())
    {
        DM1 = &dm;
        Session::current().start(Session::Administrator, {});
        Msg::setHandler([](const Msg::Message &) { return Msg::Answer::Ok; });
    }
    // The handlers, the session and the global are cleared in the body, which runs before dm is
    // destroyed, so the global never points at a destroyed module.
    ~Program()
    {
        Msg::setHandler({});
        Modal::setHandler({});
        Session::current().clear();
        DM1 = nullptr;
    }
    TDM1 dm;
};

// Fills only the grouping and the date range. The default is an empty Range, which is what the
// all-lines benchmarks pass.
SalesQueries::Statistics statistics(SalesQueries::Group group, const SalesQueries::Range &dates = {})
{
    SalesQueries::Statistics s;
    s.group = group;
    s.dates = dates;
    return s;
}

// Shows the statistics window once and runs the same statistics in it on every iteration, so only
// the run and the reload of the window's dataset are timed.
void window(benchmark::State &state, const SalesQueries::Statistics &s)
{
    Program p;
    {
        // The window lives in an inner scope, so it is destroyed before p, while the data module
        // and the global still exist.
        TFxstj1 w;
        w.show();
        for (auto _ : state) {
            w.run(s);
            if (w.dataset()->isEmpty())
                state.SkipWithError("no rows");
            // The counter keeps the row count of the last run.
            state.counters["rows"] = w.dataset()->recordCount();
        }
    }
}

using G = SalesQueries::Group;

// In each pair, the raw variant runs the SQL that SalesQueries::statistics builds from the
// settings, and the window variant hands the same settings to the window.
void BM_StatisticsAllRaw(benchmark::State &state) { raw(state, SalesQueries::statistics(statistics(G::None))); }
void BM_StatisticsAll(benchmark::State &state) { window(state, statistics(G::None)); }
void BM_StatisticsByEmployeeRaw(benchmark::State &state)
{
    raw(state, SalesQueries::statistics(statistics(G::Employee)));
}
void BM_StatisticsByEmployee(benchmark::State &state) { window(state, statistics(G::Employee)); }
void BM_StatisticsMonthRaw(benchmark::State &state) { raw(state, SalesQueries::statistics(statistics(G::None, Month))); }
void BM_StatisticsMonth(benchmark::State &state) { window(state, statistics(G::None, Month)); }
void BM_StatisticsMonthByEmployeeRaw(benchmark::State &state)
{
    raw(state, SalesQueries::statistics(statistics(G::Employee, Month)));
}
void BM_StatisticsMonthByEmployee(benchmark::State &state) { window(state, statistics(G::Employee, Month)); }

void BM_CommissionRaw(benchmark::State &state) { raw(state, SalesQueries::commission({})); }

// Clicking the window's button runs the commission over all lines. Exactly 8 rows are expected,
// and any other count is reported as an error.
void BM_Commission(benchmark::State &state)
{
    Program p;
    {
        TFxstj2 w;
        w.show();
        for (auto _ : state) {
            w.BB1->click();
            if (w.dataset()->recordCount() != 8)
                state.SkipWithError("not every employee");
        }
    }
}

// A checked-out bill of ten lines, made outside the timing.
int billCounter = 0;
// Builds a bill of ten lines directly through the raw connection by copying randomly picked goods
// rows into the bill lines. It then checks the bill out through the program's posting code on c.
QByteArray checkedOutBill(Connection &c, sqlite3 *db, std::mt19937 &rng)
{
    // Each call makes a new bill number: the fixed prefix followed by the counter, right-justified
    // to six digits with zeros, so the seventh call ends in 000007.
    ++billCounter;
    const QByteArray dh = "XS20991230" + QByteArray::number(billCounter).rightJustified(6, '0');
    sqlite3_stmt *st = prepare(db, "insert into xsglc (dh, bj, lb, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, "
                                   "bcjf, cbjg, cbje, maoli) select ?1, 'dz', lb, txm, ppgg, dw, ztbj, 10000, xj, "
                                   "10000, xj, xj, jfjs, 10000, kcjg, kcjg, xj - kcjg from sp where id = ?2");
    for (int l = 0; l < 10; ++l) {
        bindText(st, 1, dh);
        // Goods ids are drawn from 1..Goods. The same id can be drawn more than once, which gives
        // the bill duplicate lines.
        sqlite3_bind_int64(st, 2, 1 + qint64(rng() % Goods));
        step(db, st);
    }
    sqlite3_finalize(st);
    // The amount due is the sum of the new lines' je, read through the program's connection. With
    // no result the scalar is empty, and due keeps its default.
    const auto total = c.scalar(QStringLiteral("select sum(je) as je from xsglc where dh = :dh"),
                                {{":dh", QString::fromLatin1(dh)}}, {QStringLiteral("je")});
    const Money due = total ? total->toMoney() : Money();
    Posting::BillHeader h;
    h.dh = QString::fromLatin1(dh);
    h.rq = h.kdrq = QStringLiteral("2099-12-30");
    h.zhidan = QStringLiteral("系统管理员");
    h.jsr = QStringLiteral("张师傅");
    // The member is drawn at random and its name looked up. A lookup with no result leaves the
    // name empty.
    h.hybm = QString::fromLatin1(card(1 + int(rng() % Members)));
    const auto name = c.scalar(QStringLiteral("select mc from kh where bm = :bm"), {{":bm", h.hybm}});
    h.hymc = name ? name->toText() : QString();
    const Money card = Money::fromInt(10);
    // Checkout gets the due amount, 10, and the remainder less 5. For a due amount of 120 the
    // third value is 120 − 10 − 5 = 105; a failed checkout aborts the whole run.
    const auto r = Posting::checkout(c, h, Posting::Mode::New, {due, card, due - card - Money::fromInt(5)});
    if (!r.ok())
        qFatal("checkout: %s", qPrintable(r.error));
    return dh;
}

void BM_UnauditRaw(benchmark::State &state)
{
    Connection c(path());
    c.open();
    sqlite3 *db = openRaw(path());
    std::mt19937 rng(5);
    // Every statement is prepared once before the loop and reused with new bindings. Only the
    // creation of the bill is kept out of the timing.
    sqlite3_stmt *header = prepare(db, "select id, shbj, hybm, hymc, bcjf, ysje, skzf from xsglz where dh = ?1");
    sqlite3_stmt *receipt = prepare(db, "select rq, je, jsr from skfx where dh = ?1 and shbj = '已审核' "
                                        "order by id limit 1");
    sqlite3_stmt *member = prepare(db, "select id from kh where bm = ?1 and mc = ?2 order by id limit 1");
    sqlite3_stmt *values = prepare(db, "select id, bm, ye, zjf, zxf from kh where id = ?1");
    sqlite3_stmt *memberSet = prepare(db, "update kh set ye = ?1, zjf = ?2, zxf = ?3 where id = ?4");
    sqlite3_stmt *ledger = prepare(db, "insert into khls (hyid, hybm, sj, czy, dh, lx, bdye, bdzjf, bdzxf, ye, zjf, "
                                       "zxf) values (?1, ?2, '2099-12-31 00:00:00', '系统管理员', ?3, '反审', ?4, ?5, "
                                       "?6, ?7, ?8, ?9)");
    sqlite3_stmt *lines = prepare(db, "select lb, txm, ppgg, dw, sl, cbjg from xsglc where dh = ?1 and bj <> 'ds' "
                                      "order by id");
    sqlite3_stmt *stock = prepare(db, "select id, kcsl, kcjg from sp where txm = ?1 and ppgg = ?2 and dw = ?3 "
                                      "order by id limit 1");
    sqlite3_stmt *stockSet = prepare(db, "update sp set kcsl = ?1, kcje = ?2 where id = ?3");
    sqlite3_stmt *dropFx = prepare(db, "delete from xsfx where dh = ?1");
    sqlite3_stmt *dropYs = prepare(db, "delete from ysfx where dh = ?1");
    sqlite3_stmt *held = prepare(db, "update xsglz set shbj = '未审核', ysje = 0, skzf = 0, xjzf = 0 where id = ?1");
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray dh = checkedOutBill(c, db, rng);
        state.ResumeTiming();

        must(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
        bindText(header, 1, dh);
        must(sqlite3_step(header), db, "header");
        // Column indices follow the header select: 0 is the id, 2 and 3 are the member's code and
        // name, and 4 to 6 are the amounts that the member update reverses.
        const qint64 id = sqlite3_column_int64(header, 0);
        const QByteArray bm = reinterpret_cast<const char *>(sqlite3_column_text(header, 2));
        const QByteArray mc = reinterpret_cast<const char *>(sqlite3_column_text(header, 3));
        const qint64 bcjf = sqlite3_column_int64(header, 4), ysje = sqlite3_column_int64(header, 5),
                     skzf = sqlite3_column_int64(header, 6);
        sqlite3_reset(header);
        bindText(receipt, 1, dh);
        // A row from the receipt query counts as an error; a freshly checked-out bill is expected
        // to have none.
        if (sqlite3_step(receipt) == SQLITE_ROW)
            state.SkipWithError("receipt");
        sqlite3_reset(receipt);
        bindText(member, 1, bm);
        bindText(member, 2, mc);
        must(sqlite3_step(member), db, "member");
        const qint64 hyid = sqlite3_column_int64(member, 0);
        sqlite3_reset(member);
        sqlite3_bind_int64(values, 1, hyid);
        must(sqlite3_step(values), db, "values");
        // The member's values are moved back by the bill's amounts: skzf is added to ye, bcjf is
        // taken from zjf and ysje from zxf. With ye 500 and skzf 80 the new ye is 580.
        const qint64 ye = sqlite3_column_int64(values, 2) + skzf, zjf = sqlite3_column_int64(values, 3) - bcjf,
                     zxf = sqlite3_column_int64(values, 4) - ysje;
        sqlite3_reset(values);
        sqlite3_bind_int64(memberSet, 1, ye);
        sqlite3_bind_int64(memberSet, 2, zjf);
        sqlite3_bind_int64(memberSet, 3, zxf);
        sqlite3_bind_int64(memberSet, 4, hyid);
        step(db, memberSet);
        sqlite3_bind_int64(ledger, 1, hyid);
        bindText(ledger, 2, bm);
        bindText(ledger, 3, dh);
        // Parameters 4 to 6 get the changes with their signs, and 7 to 9 get the member's new
        // values, in the ledger insert's column order.
        const qint64 change[] = {skzf, -bcjf, -ysje, ye, zjf, zxf};
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_int64(ledger, 4 + i, change[i]);
        step(db, ledger);
        bindText(lines, 1, dh);
        while (sqlite3_step(lines) == SQLITE_ROW) {
            // Lines whose first column equals this literal are skipped and change no stock.
            if (qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(lines, 0)), "服务类") == 0)
                continue;
            for (int i = 1; i <= 3; ++i)
                bindText(stock, i, reinterpret_cast<const char *>(sqlite3_column_text(lines, i)));
            if (sqlite3_step(stock) == SQLITE_ROW) {
                const qint64 sid = sqlite3_column_int64(stock, 0);
                // The stock is given back. The new quantity is the stock quantity plus the line's
                // sl, and the stock amount is price × quantity / 10000 in integer arithmetic:
                // price 25000 with quantity 30000 gives 75000.
                const qint64 qty = sqlite3_column_int64(stock, 1) + sqlite3_column_int64(lines, 4);
                const qint64 price = sqlite3_column_int64(stock, 2);
                sqlite3_reset(stock);
                sqlite3_bind_int64(stockSet, 1, qty);
                sqlite3_bind_int64(stockSet, 2, price * qty / 10000);
                sqlite3_bind_int64(stockSet, 3, sid);
                step(db, stockSet);
            } else {
                // With no matching goods row the statement is only reset, so the next line can
                // rebind it.
                sqlite3_reset(stock);
            }
        }
        // Reset after the loop so the next iteration can bind the next bill.
        sqlite3_reset(lines);
        // The bill's rows in xsfx and ysfx are deleted and its header is set back with its amounts
        // zeroed. The commit then ends the transaction.
        bindText(dropFx, 1, dh);
        step(db, dropFx);
        bindText(dropYs, 1, dh);
        step(db, dropYs);
        sqlite3_bind_int64(held, 1, id);
        step(db, held);
        must(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    }
    // All twelve statements are finalized before the connection is closed.
    for (sqlite3_stmt *st :
         {header, receipt, member, values, memberSet, ledger, lines, stock, stockSet, dropFx, dropYs, held})
        sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

// The rule on a connection of its own, as the raw statements above: the
// bill is checked out on another one.
void BM_Unaudit(benchmark::State &state)
{
    // Three connections are used: setup checks bills out, db inserts their lines, and c runs only
    // the rule, so the timed call does not share a connection with the setup.
    Connection setup(path());
    setup.open();
    Connection c(path());
    c.open();
    sqlite3 *db = openRaw(path());
    // Seeded like the raw variant, so both draw the same goods and members.
    std::mt19937 rng(5);
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray dh = checkedOutBill(setup, db, rng);
        state.ResumeTiming();
        // Only this call is timed, and its failure is reported with its error text.
        const auto r = Bills::unaudit(c, QString::fromLatin1(dh), QStringLiteral("系统管理员"));
        if (!r.ok())
            state.SkipWithError(qPrintable(r.error));
    }
    sqlite3_close_v2(db);
}

// The bill list as the query dialog shows a date range: the sums, the rows
// and the grid.
void billList(benchmark::State &state, const SalesQueries::Range &dates)
{
    Program p;
    {
        TFxsgl1 w;
        w.show();
        SalesQueries::BillFilter f;
        f.dates = dates;
        for (auto _ : state) {
            // Each iteration shows the bills for the same filter again; the counter keeps the
            // count of the last run.
            w.showBills(f);
            state.counters["bills"] = w.dataset()->recordCount();
        }
    }
}

// The month, and the year, whose registration gives it a longer minimum time.
void BM_BillListMonth(benchmark::State &state) { billList(state, Month); }
void BM_BillListYear(benchmark::State &state) { billList(state, Year); }

// "打印" on a list of 10,000 bills, until the preview shows its first page.
void BM_BillListReportFirstPage(benchmark::State &state)
{
    Program p;
    {
        TFxsgl1 w;
        w.show();
        SalesQueries::BillFilter f;
        // Two months of bills, cut to exactly 10,000 rows by the appended limit, so every print
        // covers the same number of bills.
        f.dates = {QStringLiteral("2022-02-01"), QStringLiteral("2022-03-31")};
        SalesQueries::Statement rows = SalesQueries::billRows(f);
        rows.lines << QStringLiteral("limit 10000");
        Dataset &q = *w.dataset();
        // The window's dataset is closed and given the limited statement directly instead of going
        // through showBills, so print works on those 10,000 rows.
        q.close();
        q.setStatement(rows.lines, rows.bindings);
        q.open();
        if (q.recordCount() != 10000)
            state.SkipWithError(qPrintable(QStringLiteral("%1 bills: %2").arg(q.recordCount()).arg(q.lastError())));
        int pages = 0;
        // Every dialog passed to the modal handler during print is rejected at once, so print
        // returns. When the dialog is the preview, its page count is kept first.
        Modal::setHandler([&](QDialog &d) {
            if (auto *preview = qobject_cast<TFdyPreview1 *>(&d))
                pages = preview->pageCount();
            return int(QDialog::Rejected);
        });
        for (auto _ : state)
            w.print();
        // Set after the loop, from the last preview shown.
        state.counters["pages"] = pages;
    }
}

// What the statistics index costs on the file: its pages, counted as the
// pages a dropped index frees (the drop is rolled back).
void BM_IndexSize(benchmark::State &state)
{
    sqlite3 *db = openRaw(path());
    auto count = [db](const char *pragma) {
        sqlite3_stmt *st = prepare(db, pragma);
        sqlite3_step(st);
        const qint64 n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    for (auto _ : state) {
        // The drop happens inside a transaction. The growth of the free list is the index's page
        // count, and the rollback brings the index back, so the file is unchanged.
        must(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
        const qint64 before = count("pragma freelist_count");
        must(sqlite3_exec(db, "drop index ix_xsfx_goods", nullptr, nullptr, nullptr), db, "drop");
        const qint64 freed = count("pragma freelist_count") - before;
        must(sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr), db, "rollback");
        // Pages are converted at 4096 bytes each, so 2,500 freed pages give 10.24 MB.
        state.counters["index_MB"] = double(freed) * 4096 / 1e6;
        state.counters["file_MB"] = double(count("pragma page_count")) * 4096 / 1e6;
    }
    sqlite3_close_v2(db);
}

} // namespace

// A single iteration is enough, because the results are counters and not a time.
BENCHMARK(BM_IndexSize)->Iterations(1);
// The scans over all lines run for at least three seconds, so several iterations are averaged.
BENCHMARK(BM_StatisticsAllRaw)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_StatisticsAll)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_StatisticsByEmployeeRaw)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_StatisticsByEmployee)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_StatisticsMonthRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsMonthByEmployeeRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsMonthByEmployee)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommissionRaw)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Commission)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_UnauditRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Unaudit)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BillListMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillListYear)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BillListReportFirstPage)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char **argv)
{
    return BenchShop::runBenchmarks(argc, argv);
}
