// The till on the generated shop of four years (shop.h): the member load on
// a typed card number, the goods look-up on a typed code and the checkout of a
// 10-line bill, each beside the same statements through the raw SQLite C API,
// in the same run on the same file. The checkout is durable: the database's
// default synchronous setting.
#include "core/clock.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dataset.h"
#include "sales/Utjxsd1.h"
#include "sales/lookup.h"
#include "sales/posting.h"
#include "shop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace BenchShop;

// Lines per generated pending bill: each checkout iteration, raw or till, posts one bill of this
// many lines.
constexpr int BillLines = 10;

// Every benchmark, raw and till alike, opens this one file, so each pair compares the two paths on
// identical data.
QString shopPath()
{
    return BenchShop::path();
}

// One look-up through the raw API: bind, step, read every column.
template <class Key>
void rawLookup(benchmark::State &state, const char *sql, Key key)
{
    sqlite3 *db = openRaw(shopPath());
    sqlite3_stmt *st = prepare(db, sql);
    // Seed 7 matches tillLookup, so the raw and the till runs draw the same sequence of keys.
    std::mt19937 rng(7);
    for (auto _ : state) {
        const QByteArray k = key(rng);
        // Reset before binding so the statement left by the previous iteration takes the new key;
        // SQLITE_TRANSIENT copies k, which dies at the end of the iteration.
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            readRow(st);
            ++rows;
        }
        // someCard and someCode only draw numbers that the generator inserted once each, so
        // anything but one matching row marks the run as failed.
        if (rows != 1)
            state.SkipWithError("not found");
    }
    // Finalize before closing, since sqlite3_close_v2 would otherwise keep the handle alive while
    // the statement stays open.
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

// The till's own look-ups on their own statements, as a typed card number or
// code runs them.
template <class Key>
void tillLookup(benchmark::State &state, bool members, Key key)
{
    // Built before the loop, so opening the file and constructing the look-up stay out of the
    // timing.
    TDM1 dm(shopPath());
    Lookup lookup(dm.ADOC1);
    std::mt19937 rng(7);
    for (auto _ : state) {
        // Keys are ASCII digits, so fromLatin1 gives the same text that the raw benchmark binds as
        // bytes.
        const QString k = QString::fromLatin1(key(rng));
        if (members) {
            // A result that tests false counts as not found; DoNotOptimize keeps the result so the
            // call is not dropped.
            const auto m = lookup.member(k);
            if (!m)
                state.SkipWithError("not found");
            benchmark::DoNotOptimize(m);
        } else {
            const auto g = lookup.goods(k);
            if (!g)
                state.SkipWithError("not found");
            benchmark::DoNotOptimize(g);
        }
    }
}

// Raw counterpart of BM_MemberLoadTill: the same draw of card numbers, matched on kh.bm with every
// column read.
void BM_MemberLoadRaw(benchmark::State &state)
{
    rawLookup(state, "SELECT * FROM kh\nwhere bm=?1", someCard);
}

void BM_MemberLoadTill(benchmark::State &state)
{
    tillLookup(state, true, someCard);
}

// Raw counterpart of BM_GoodsLookupTill: the same draw of codes, matched on sp.txm.
void BM_GoodsLookupRaw(benchmark::State &state)
{
    rawLookup(state, "SELECT * FROM sp\nwhere txm=?1", someCode);
}

void BM_GoodsLookupTill(benchmark::State &state)
{
    tillLookup(state, false, someCode);
}

// The whole window on a typed card number and a typed code: the look-up and
// the fields it fills.
void BM_TillWindowCardAndCode(benchmark::State &state)
{
    TDM1 dm(shopPath());
    // DM1 points at the stack object only while the window exists; the inner block destroys the
    // window before DM1 is cleared and dm goes out of scope.
    DM1 = &dm;
    {
        TFtjxsd1 till;
        // Shown as on screen; runBenchmarks picks the offscreen platform when none is set.
        till.show();
        std::mt19937 rng(7);
        for (auto _ : state) {
            // The card is set first, then the code; the check below relies on each setText having
            // filled hymc and ppgg before it returns.
            till.hybm->setText(QString::fromLatin1(someCard(rng)));
            till.txm->setText(QString::fromLatin1(someCode(rng)));
            if (till.hymc->text().isEmpty() || till.ppgg->text().isEmpty())
                state.SkipWithError("not found");
        }
        till.close();
    }
    DM1 = nullptr;
}

// Ten pending lines of a new bill, written outside the timing.
int billCounter = 0;
// The four padded digits are counter % 9999 + 1 and the tail is the counter itself, so counter 1
// gives the prefix, then 0002, then 1. The padded part has a fixed width, so two counters never
// give the same number within one program run, even though both checkout benchmarks share the
// counter.
QByteArray nextBill()
{
    ++billCounter;
    return "XS20991231" + QByteArray::number(billCounter % 9999 + 1).rightJustified(4, '0')
           + QByteArray::number(billCounter);
}

void pendingLines(sqlite3 *db, const QByteArray &dh, std::mt19937 &rng)
{
    // Copies goods row ?2 into a pending line with bj 'dz', quantity 10000 (one unit) and the
    // selling price xj as price and amount; the cost comes from kcjg, and maoli is xj minus kcjg.
    sqlite3_stmt *st = prepare(db, "insert into xsglc (dh, bj, lb, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, "
                                   "bcjf, cbjg, cbje, maoli) select ?1, 'dz', lb, txm, ppgg, dw, ztbj, 10000, xj, "
                                   "10000, xj, xj, jfjs, 0, kcjg, kcjg, xj - kcjg from sp where id = ?2");
    for (int l = 0; l < BillLines; ++l) {
        bindText(st, 1, dh);
        // Draws ids 1 to Goods; an id with no sp row makes the insert add no line and still finish
        // as done.
        sqlite3_bind_int64(st, 2, 1 + qint64(rng() % Goods));
        step(db, st);
    }
    sqlite3_finalize(st);
}

void BM_CheckoutRaw(benchmark::State &state)
{
    sqlite3 *db = openRaw(shopPath());
    std::mt19937 rng(11);
    // Every statement is prepared once, before the loop, so the timing holds only binding,
    // stepping and resetting.
    sqlite3_stmt *taken = prepare(db, "select count(*) from xsglz where dh = ?1");
    sqlite3_stmt *header = prepare(db, "insert into xsglz (shbj, dh, kdrq, zhidan, rq, jsr, hybm, hymc, bcjf, bz, "
                                       "hjsl, hjje, ysje, skzf, xjzf) values ('已审核', ?1, '2099-12-31', '系统管理员', "
                                       "'2099-12-31', '张师傅', ?2, '会员', 0, '', 100000, ?3, ?3, ?3, 0)");
    sqlite3_stmt *lines = prepare(db, "select lb, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli from xsglc "
                                      "where dh = ?1 and bj in ('dz', 'yz') order by id");
    sqlite3_stmt *fx = prepare(db, "insert into xsfx (dh, rq, hybm, hymc, jsr, lb, txm, ppgg, dw, sl, jg, je, cbjg, "
                                   "cbje, maoli, bz) values (?1, '2099-12-31', ?2, '会员', '张师傅', ?3, ?4, ?5, ?6, "
                                   "?7, ?8, ?9, ?10, ?11, ?12, '')");
    sqlite3_stmt *stock = prepare(db, "select id, kcsl, kcjg from sp where txm = ?1 and ppgg = ?2 and dw = ?3 "
                                      "order by id limit 1");
    sqlite3_stmt *stockSet = prepare(db, "update sp set kcsl = ?1, kcje = ?2 where id = ?3");
    sqlite3_stmt *member = prepare(db, "select id, zjf, zxf, ye from kh where bm = ?1 order by id limit 1");
    sqlite3_stmt *memberSet = prepare(db, "update kh set zjf = ?1, zxf = ?2, ye = ?3 where id = ?4");
    sqlite3_stmt *ledger = prepare(db, "insert into khls (hyid, hybm, sj, czy, dh, lx, bdye, bdzjf, bdzxf, ye, zjf, "
                                       "zxf) values (?1, ?2, '2099-12-31 00:00:00', '系统管理员', ?3, '消费', ?4, 0, "
                                       "?5, ?6, ?7, ?8)");
    sqlite3_stmt *mark = prepare(db, "update xsglc set bj = 'yz' where dh = ?1 and bj = 'dz'");
    sqlite3_stmt *drop = prepare(db, "delete from xsglc where dh = ?1 and bj = 'ds'");
    for (auto _ : state) {
        // The bill number, the card draw and the pending lines are made with the clock paused;
        // only the posting below is timed.
        state.PauseTiming();
        const QByteArray dh = nextBill();
        const QByteArray bm = someCard(rng);
        pendingLines(db, dh, rng);
        state.ResumeTiming();

        // Outside any transaction a savepoint starts one, and the release at the end commits it,
        // so each bill is one durable commit under the default synchronous setting.
        sqlite3_exec(db, "savepoint tx", nullptr, nullptr, nullptr);
        // The count of headers with this number is read and discarded; it adds that query's cost
        // without changing the posting.
        bindText(taken, 1, dh);
        sqlite3_step(taken);
        benchmark::DoNotOptimize(sqlite3_column_int64(taken, 0));
        sqlite3_reset(taken);
        bindText(lines, 1, dh);
        qint64 total = 0;
        // Columns of lines are 0 lb, 1 txm, 2 ppgg, 3 dw, 4 sl, 5 jg, 6 je, 7 cbjg, 8 cbje and 9
        // maoli; fx parameters 3 to 12 take them in that order, the first four as text and the
        // rest as integers.
        while (sqlite3_step(lines) == SQLITE_ROW) {
            // txm, ppgg and dw are copied out before fx is stepped, for the stock match further
            // down.
            const QByteArray t = reinterpret_cast<const char *>(sqlite3_column_text(lines, 1));
            const QByteArray n = reinterpret_cast<const char *>(sqlite3_column_text(lines, 2));
            const QByteArray u = reinterpret_cast<const char *>(sqlite3_column_text(lines, 3));
            bindText(fx, 1, dh);
            bindText(fx, 2, bm);
            for (int i = 0; i < 4; ++i)
                bindText(fx, 3 + i, reinterpret_cast<const char *>(sqlite3_column_text(lines, i)));
            for (int i = 4; i < 10; ++i)
                sqlite3_bind_int64(fx, 3 + i, sqlite3_column_int64(lines, i));
            // total sums je over every line, service lines included, and becomes the header's and
            // the member's amount.
            total += sqlite3_column_int64(lines, 6);
            step(db, fx);
            // Lines whose lb equals this literal (every tenth goods row in the generated shop) are
            // posted to xsfx but leave the stock untouched.
            if (qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(lines, 0)), "服务类") == 0)
                continue;
            bindText(stock, 1, t);
            bindText(stock, 2, n);
            bindText(stock, 3, u);
            // Only the lowest-id goods row matching code, name and unit is updated; no match
            // leaves the stock as it is.
            if (sqlite3_step(stock) == SQLITE_ROW) {
                const qint64 id = sqlite3_column_int64(stock, 0);
                // The new quantity is stock less sold; the stock amount is cost times quantity
                // rescaled by 10000, e.g. cost 250000 and quantity 30000 give 250000 * 30000 /
                // 10000 = 750000.
                const qint64 qty = sqlite3_column_int64(stock, 1) - sqlite3_column_int64(lines, 4);
                const qint64 price = sqlite3_column_int64(stock, 2);
                // Reset in both branches, so the next line can bind and step stock again.
                sqlite3_reset(stock);
                sqlite3_bind_int64(stockSet, 1, qty);
                sqlite3_bind_int64(stockSet, 2, price * qty / 10000);
                sqlite3_bind_int64(stockSet, 3, id);
                step(db, stockSet);
            } else {
                sqlite3_reset(stock);
            }
        }
        sqlite3_reset(lines);
        bindText(header, 1, dh);
        bindText(header, 2, bm);
        // ?3 fills hjje, ysje and skzf alike, so all three carry the bill total.
        sqlite3_bind_int64(header, 3, total);
        step(db, header);
        bindText(member, 1, bm);
        // A card with no kh row posts the bill without a member change or ledger line.
        if (sqlite3_step(member) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(member, 0);
            const qint64 zjf = sqlite3_column_int64(member, 1), zxf = sqlite3_column_int64(member, 2),
                         ye = sqlite3_column_int64(member, 3);
            sqlite3_reset(member);
            // zjf is written back unchanged; e.g. ye 500000 and total 120000 leave ye 380000 and
            // raise zxf by 120000.
            sqlite3_bind_int64(memberSet, 1, zjf);
            sqlite3_bind_int64(memberSet, 2, zxf + total);
            sqlite3_bind_int64(memberSet, 3, ye - total);
            sqlite3_bind_int64(memberSet, 4, id);
            step(db, memberSet);
            // The member ledger's line of the change.
            sqlite3_bind_int64(ledger, 1, id);
            bindText(ledger, 2, bm);
            bindText(ledger, 3, dh);
            // The change goes in as bdye -total and bdzxf +total, with the new ye and zxf beside
            // it and bdzjf at 0.
            sqlite3_bind_int64(ledger, 4, -total);
            sqlite3_bind_int64(ledger, 5, total);
            sqlite3_bind_int64(ledger, 6, ye - total);
            sqlite3_bind_int64(ledger, 7, zjf);
            sqlite3_bind_int64(ledger, 8, zxf + total);
            step(db, ledger);
        } else {
            sqlite3_reset(member);
        }
        // Pending 'dz' lines become 'yz'; pendingLines writes only 'dz', so the following delete
        // of 'ds' lines finds no rows here but still runs its search.
        bindText(mark, 1, dh);
        step(db, mark);
        bindText(drop, 1, dh);
        step(db, drop);
        // Only the release is checked: a failed commit ends the program through qFatal.
        must(sqlite3_exec(db, "release tx", nullptr, nullptr, nullptr), db, "release");
    }
    for (sqlite3_stmt *st : {taken, header, lines, fx, stock, stockSet, member, memberSet, ledger, mark, drop})
        sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

void BM_CheckoutTill(benchmark::State &state)
{
    // This connection does the timed posting; the raw handle below only writes the pending lines
    // outside the timing.
    Connection c(shopPath());
    c.open();
    sqlite3 *db = openRaw(shopPath());
    // Seed 11, drawn in the same order as BM_CheckoutRaw, so both post the same sequence of cards
    // and goods.
    std::mt19937 rng(11);
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray dh = nextBill();
        const QByteArray bm = someCard(rng);
        pendingLines(db, dh, rng);
        // The amount due is summed from the pending lines while the clock is paused; an empty
        // result makes due a default Money.
        const auto total = c.scalar(QStringLiteral("select sum(je) as je from xsglc where dh = :dh"),
                                    {{":dh", QString::fromLatin1(dh)}}, {QStringLiteral("je")});
        const Money due = total ? total->toMoney() : Money();
        Posting::BillHeader h;
        h.dh = QString::fromLatin1(dh);
        h.rq = h.kdrq = QStringLiteral("2099-12-31");
        h.zhidan = QStringLiteral("系统管理员");
        h.jsr = QStringLiteral("张师傅");
        h.hybm = QString::fromLatin1(bm);
        h.hymc = QStringLiteral("会员");
        state.ResumeTiming();

        // Only this call is timed, against the whole raw sequence above, savepoint and release
        // included.
        const auto r = Posting::checkout(c, h, Posting::Mode::New, {due, due, Money()});
        if (!r.ok())
            state.SkipWithError(qPrintable(r.error));
    }
    sqlite3_close_v2(db);
}

} // namespace

BENCHMARK(BM_MemberLoadRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemberLoadTill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GoodsLookupRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GoodsLookupTill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TillWindowCardAndCode)->Unit(benchmark::kMicrosecond);
// The checkouts run for at least three seconds each and report in milliseconds; the look-ups and
// the window report in microseconds.
BENCHMARK(BM_CheckoutRaw)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_CheckoutTill)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char **argv)
{
    // The shop is generated or reused before the first benchmark, so no timing includes it.
    return BenchShop::runBenchmarks(argc, argv);
}
