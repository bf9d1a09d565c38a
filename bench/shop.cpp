/*
 * Builds the shop file that every benchmark runs on, and supplies the raw SQLite helpers that the
 * benchmarks and the generator share. path() makes the file once per process.
 * Connection::createDatabase makes the file, openRaw keys it, and members, goods, bills,
 * suppliersAndPurchases and debts then fill it inside one transaction. All the generators draw
 * from one mt19937 seeded 42, in that fixed order, so each build yields the same rows, and
 * reordering them changes every later value. Money and quantities are integers scaled by 10000, so
 * 10000 is one unit. runBenchmarks calls path() before any benchmark runs, so the build is never
 * timed.
 */
#include "shop.h"

#include "db/connection.h"
#include "db/dbkey.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace BenchShop {

sqlite3 *openRaw(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray key = databaseKey();
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr);
    return db;
}

void must(int rc, sqlite3 *db, const char *what)
{
    // SQLITE_DONE and SQLITE_ROW count as success, so step results pass too; any other code ends
    // the program with the engine's message and `what`, which prepare and step pass as the SQL
    // text.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("%s: %s", what, sqlite3_errmsg(db));
}

sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    // A length of -1 reads the SQL up to its terminating NUL; any prepare error is fatal.
    must(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    return st;
}

void bindText(sqlite3_stmt *st, int i, const QByteArray &t)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as card(i) may be bound.
    sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

void step(sqlite3 *db, sqlite3_stmt *st)
{
    // For statements whose row is not read: the result is only checked, and the reset keeps the
    // bindings, so the next call need only rebind what changes.
    must(sqlite3_step(st), db, sqlite3_sql(st));
    sqlite3_reset(st);
}

void readRow(sqlite3_stmt *st)
{
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        // Integers are read as int64 and every other type as text; volatile keeps the compiler
        // from dropping the reads, and a NULL column yields a null pointer.
        if (sqlite3_column_type(st, i) == SQLITE_INTEGER) {
            volatile sqlite3_int64 v = sqlite3_column_int64(st, i);
            (void)v;
        } else {
            const unsigned char *volatile t = sqlite3_column_text(st, i);
            (void)t;
        }
    }
}

int readAll(sqlite3_stmt *st)
{
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        readRow(st);
        ++rows;
    }
    // Reset after the last row so the statement can run again on the same bindings.
    sqlite3_reset(st);
    return rows;
}

void bindAll(sqlite3_stmt *st, const std::vector<std::pair<QString, QVariant>> &values)
{
    for (const auto &[name, value] : values) {
        // Names carry their prefix, e.g. ":dh"; index 0 means the statement has no such parameter,
        // which is fatal.
        const int i = sqlite3_bind_parameter_index(st, name.toUtf8().constData());
        if (i == 0)
            qFatal("no parameter %s", qPrintable(name));
        // Only Int and LongLong bind as integers; a double or a bool goes through toString and
        // binds as text.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            sqlite3_bind_int64(st, i, value.toLongLong());
        else
            bindText(st, i, value.toString().toUtf8());
    }
}

QByteArray card(int i)
{
    // card(1) is "1000001", and with Members at 100000 the cards run to "1100000", seven digits
    // each.
    return QByteArray::number(1000000 + i);
}

QByteArray code(int i)
{
    // code(1) is "6910000001": "69" and then 10000000 + i, ten digits for every i up to Goods.
    return "69" + QByteArray::number(10000000 + i);
}

QByteArray name(int i)
{
    return QStringLiteral("商品%1").arg(i).toUtf8();
}

QByteArray date(int day)
{
    // date(0) is the base day itself; each step of `day` adds one calendar day.
    return QDate(2020, 1, 1).addDays(day).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

QByteArray supplier(int i)
{
    return QStringLiteral("厂商%1").arg(i).toUtf8();
}

QByteArray someCard(std::mt19937 &rng)
{
    // Draws 1 to Members, the range members() inserts, so every drawn card exists in kh.
    return card(1 + int(rng() % Members));
}

QByteArray someCode(std::mt19937 &rng)
{
    // Draws 1 to Goods, the range goods() inserts, so every drawn code exists in sp.
    return code(1 + int(rng() % Goods));
}

namespace {

QByteArray dayNumber(const char *prefix, int day, int n)
{
    // The prefix, then the day as eight digits, then n padded to four, so n = 7 gives "0007";
    // callers keep n at 9000 or less, so the width never grows.
    return prefix + QDate(2020, 1, 1).addDays(day).toString(QStringLiteral("yyyyMMdd")).toLatin1()
           + QByteArray::number(n).rightJustified(4, '0');
}

void members(sqlite3 *db, std::mt19937 &rng)
{
    // Only the card, name, balances and kkrq vary per member; all other columns take the same
    // literal for every row.
    sqlite3_stmt *kh = prepare(db, "insert into kh (bm, mm, mc, xb, dj, zk, ye, zxf, zjf, csrq, lxdh, lxdz, bz, "
                                   "kkrq, ztbj) values (?1, '', ?2, '女', '金卡', 8500, ?3, ?4, ?5, '19850612', "
                                   "'13800000000', '幸福路88号', '', ?6, '可用')");
    for (int i = 1; i <= Members; ++i) {
        bindText(kh, 1, card(i));
        bindText(kh, 2, QStringLiteral("会员%1").arg(i).toUtf8());
        // ye, zxf and zjf are 0 to 99999, 0 to 499999 and 0 to 49999 whole units; e.g. a draw of
        // 123 stores 1230000.
        sqlite3_bind_int64(kh, 3, qint64(rng() % 100000) * 10000);
        sqlite3_bind_int64(kh, 4, qint64(rng() % 500000) * 10000);
        sqlite3_bind_int64(kh, 5, qint64(rng() % 50000) * 10000);
        bindText(kh, 6, date(int(rng() % Days)));
        step(db, kh);
    }
    sqlite3_finalize(kh);
}

void goods(sqlite3 *db, std::mt19937 &rng)
{
    // ?4 fills both jj and kcjg with half the price; ?8 to ?10 stand out of order in the text but
    // bind by number.
    sqlite3_stmt *sp = prepare(db, "insert into sp (lb, txm, ppgg, dw, jj, xj, kcsl, kcjg, kcje, slt, jet, jfjs, "
                                   "ms, bz, ztbj) values (?1, ?2, ?3, '瓶', ?4, ?5, ?6, ?4, ?7, ?9, ?10, 1000, '', "
                                   "'', ?8)");
    for (int i = 1; i <= Goods; ++i) {
        // Selling price 10 to 999 units and stock 0 to 199 units, both scaled by 10000.
        const qint64 price = qint64(10 + rng() % 990) * 10000;
        const qint64 qty = qint64(rng() % 200) * 10000;
        // Every tenth row gets the lb that BM_CheckoutRaw skips for stock updates.
        bindText(sp, 1, i % 10 == 0 ? QByteArray("服务类") : QByteArray("洗护类"));
        bindText(sp, 2, code(i));
        bindText(sp, 3, name(i));
        sqlite3_bind_int64(sp, 4, price / 2);
        sqlite3_bind_int64(sp, 5, price);
        sqlite3_bind_int64(sp, 6, qty);
        // kcje is cost times whole units: price 200000 and qty 30000 give 100000 * 3 = 300000.
        sqlite3_bind_int64(sp, 7, price / 2 * (qty / 10000));
        // Every third row gets the other ztbj text, so i = 30 takes both the other lb and the
        // other ztbj.
        bindText(sp, 8, i % 3 == 0 ? QByteArray("不打折") : QByteArray("打折"));
        sqlite3_bind_int64(sp, 9, qint64(i % 5) * 10000); // commission 0 to 4 per unit
        sqlite3_bind_int64(sp, 10, qint64(i % 4) * 250);  // and 0 to 7.5 % of the amount
        step(db, sp);
    }
    sqlite3_finalize(sp);
}

// Four years of bills by eight employees: their headers, their saved lines
// and the posted lines.
const char *const Employees[] = {"张师傅", "李师傅", "王师傅", "赵师傅", "刘师傅", "陈师傅", "杨师傅", "黄师傅"};

void bills(sqlite3 *db, std::mt19937 &rng)
{
    sqlite3_stmt *z = prepare(db, "insert into xsglz (dh, kdrq, rq, zhidan, jsr, hybm, hymc, hjsl, hjje, bcjf, "
                                  "bz, shbj, ysje, skzf, xjzf) values (?1, ?2, ?2, '系统管理员', ?7, ?3, "
                                  "?4, ?5, ?6, ?6, '', '已审核', ?6, ?6, 0)");
    sqlite3_stmt *c = prepare(db, "insert into xsglc (dh, bj, lb, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, "
                                  "bcjf, cbjg, cbje, maoli) values (?1, 'yz', '洗护类', ?2, ?3, '瓶', '打折', "
                                  "10000, ?4, 10000, ?4, ?4, 1000, 0, 0, 0, ?4)");
    sqlite3_stmt *f = prepare(db, "insert into xsfx (dh, rq, hybm, hymc, jsr, lb, txm, ppgg, dw, sl, jg, je, "
                                  "cbjg, cbje, maoli, bz) values (?1, ?2, ?3, ?4, ?8, '洗护类', ?5, ?6, "
                                  "'瓶', 10000, ?7, ?7, 0, 0, ?7, '')");
    // 1000000 / 4 gives 250000 bills, and day = b * Days / count spreads them evenly, about 171 a
    // day.
    const int count = PostedLines / LinesPerBill;
    for (int b = 0; b < count; ++b) {
        const int day = int(qint64(b) * Days / count);
        // With about 171 bills a day, far below 9000, b % 9000 + 1 never repeats within a day, so
        // every dh is distinct.
        const QByteArray dh = dayNumber("XS", day, b % 9000 + 1);
        const QByteArray rq = date(day);
        // Each bill draws its member first, then a goods row and a price for each line, in that
        // order from the shared rng.
        const int m = 1 + int(rng() % Members);
        const QByteArray memberName = QStringLiteral("会员%1").arg(m).toUtf8();
        const QByteArray employee = QString::fromUtf8(Employees[b % 8]).toUtf8();
        qint64 total = 0;
        for (int l = 0; l < LinesPerBill; ++l) {
            const int g = 1 + int(rng() % Goods);
            const qint64 price = qint64(10 + rng() % 990) * 10000;
            // Each line sells one unit at a freshly drawn price, not sp's xj; that price fills jg,
            // je and maoli, and the cost is zero in both xsglc and xsfx.
            total += price;
            bindText(c, 1, dh);
            bindText(c, 2, code(g));
            bindText(c, 3, name(g));
            sqlite3_bind_int64(c, 4, price);
            step(db, c);
            bindText(f, 1, dh);
            bindText(f, 2, rq);
            bindText(f, 3, card(m));
            bindText(f, 4, memberName);
            bindText(f, 5, code(g));
            bindText(f, 6, name(g));
            sqlite3_bind_int64(f, 7, price);
            bindText(f, 8, employee);
            step(db, f);
        }
        // The header is written after its lines, with hjsl 40000 (four units) and the line total
        // in hjje, bcjf, ysje and skzf.
        bindText(z, 1, dh);
        bindText(z, 2, rq);
        bindText(z, 3, card(m));
        bindText(z, 4, memberName);
        sqlite3_bind_int64(z, 5, LinesPerBill * 10000);
        sqlite3_bind_int64(z, 6, total);
        bindText(z, 7, employee);
        step(db, z);
    }
    sqlite3_finalize(z);
    sqlite3_finalize(c);
    sqlite3_finalize(f);
}

void suppliersAndPurchases(sqlite3 *db, std::mt19937 &rng)
{
    sqlite3_stmt *ghs = prepare(db, "insert into ghs (mc, lxr, lxdh, lxdz) values (?1, '李经理', '0731-1234567', "
                                    "'长沙')");
    // 200 suppliers, the count that supplier(1 + rng() % 200) below and in debts assumes.
    for (int i = 1; i <= 200; ++i) {
        bindText(ghs, 1, supplier(i));
        step(db, ghs);
    }
    sqlite3_finalize(ghs);
    sqlite3_stmt *cg = prepare(db, "insert into cgfx (rq, ghs, jsr, lb, txm, ppgg, dw, sl, jg, je, bz, shbj) values "
                                   "(?1, ?2, '张师傅', '洗护类', ?3, ?4, '瓶', ?5, ?6, ?7, '', '已审核')");
    for (int i = 0; i < PurchaseLines; ++i) {
        const int g = 1 + int(rng() % Goods);
        // Quantity 1 to 50 whole units and price 5 to 504 units; sl is rescaled but je is qty *
        // price, e.g. qty 3 and price 50000 give sl 30000 and je 150000.
        const qint64 qty = qint64(1 + rng() % 50);
        const qint64 price = qint64(5 + rng() % 500) * 10000;
        // Dates spread evenly over Days, about 137 purchase lines a day.
        bindText(cg, 1, date(int(qint64(i) * Days / PurchaseLines)));
        bindText(cg, 2, supplier(1 + int(rng() % 200)));
        bindText(cg, 3, code(g));
        bindText(cg, 4, name(g));
        sqlite3_bind_int64(cg, 5, qty * 10000);
        sqlite3_bind_int64(cg, 6, price);
        sqlite3_bind_int64(cg, 7, qty * price);
        step(db, cg);
    }
    sqlite3_finalize(cg);
}

void debts(sqlite3 *db, std::mt19937 &rng)
{
    sqlite3_stmt *ys = prepare(db, "insert into ysfx (dh, kdrq, rq, hybm, hymc, qk, jsr, bz) values "
                                   "(?1, ?2, ?2, ?3, ?4, ?5, '张师傅', '销售欠款')");
    for (int i = 0; i < Receivables; ++i) {
        // Receivables and payables are each spread about 68 a day, far below the 9000 at which i %
        // 9000 + 1 repeats, so their numbers stay distinct.
        const int day = int(qint64(i) * Days / Receivables);
        const int m = 1 + int(rng() % Members);
        bindText(ys, 1, dayNumber("YS", day, i % 9000 + 1));
        bindText(ys, 2, date(day));
        bindText(ys, 3, card(m));
        bindText(ys, 4, QStringLiteral("会员%1").arg(m).toUtf8());
        // qk is 1 to 2000 units here and 1 to 20000 units for payables.
        sqlite3_bind_int64(ys, 5, qint64(1 + rng() % 2000) * 10000);
        step(db, ys);
    }
    sqlite3_finalize(ys);
    sqlite3_stmt *yf = prepare(db, "insert into yffx (dh, kdrq, rq, ghs, qk, jsr, bz) values "
                                   "(?1, ?2, ?2, ?3, ?4, '张师傅', '货款')");
    for (int i = 0; i < Payables; ++i) {
        const int day = int(qint64(i) * Days / Payables);
        bindText(yf, 1, dayNumber("YF", day, i % 9000 + 1));
        bindText(yf, 2, date(day));
        bindText(yf, 3, supplier(1 + int(rng() % 200)));
        sqlite3_bind_int64(yf, 4, qint64(1 + rng() % 20000) * 10000);
        step(db, yf);
    }
    sqlite3_finalize(yf);
}

} // namespace

QString path()
{
    // As function-local statics, the lambda runs once per process, at the first call, and the
    // temporary folder lives until exit, when it is removed with the file inside.
    static QTemporaryDir dir;
    static const QString file = [] {
        QElapsedTimer t;
        t.start();
        // SALON_BENCH_SHOP names a folder that keeps the shop between runs:
        // generated there when it holds none.
        const QString kept = qEnvironmentVariable("SALON_BENCH_SHOP");
        const QString p = kept.isEmpty() ? dir.filePath(QStringLiteral("REDIrid1.mdb"))
                                         : QDir(kept).filePath(QStringLiteral("REDIrid1.mdb"));
        // An existing kept file is returned at once, with no generation and no build time printed.
        if (!kept.isEmpty() && QFileInfo::exists(p))
            return p;
        if (!kept.isEmpty())
            QDir().mkpath(kept);
        QString error;
        // A failed createDatabase ends the program with its error text.
        if (!Connection::createDatabase(p, &error))
            qFatal("cannot create the database: %s", qPrintable(error));
        sqlite3 *db = openRaw(p);
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        // One transaction around all the generators; every failing step is fatal through must, so
        // the commit is reached only when all of them finish.
        must(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
        std::mt19937 rng(42);
        members(db, rng);
        goods(db, rng);
        bills(db, rng);
        suppliersAndPurchases(db, rng);
        debts(db, rng);
        must(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
        sqlite3_close_v2(db);
        std::fprintf(stderr, "shop generated in %.1f s\n", t.elapsed() / 1000.0);
        return p;
    }();
    return file;
}

int runBenchmarks(int argc, char **argv, const std::function<void()> &before,
                  benchmark::BenchmarkReporter *reporter)
{
    // Offscreen only when the caller set no platform, so windows can be made without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication is built before benchmark::Initialize and before any window, which
    // BM_TillWindowCardAndCode needs.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The shop is ready before `before` runs and before any timing starts.
    path();
    if (before)
        before();
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Returns 0 whatever the benchmarks report.
    return 0;
}

} // namespace BenchShop
