// The engine against the raw SQLite C API on a shop with 100,000 members:
// looking up one member by card number, and opening all members. Each pair
// runs in the same process on the same file, so the figures read as ratios.
#include "db/connection.h"
#include "db/dataset.h"
#include "db/dbkey.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

// Defined before the header is included so that the header declares the key functions, among them
// sqlite3_key used by openRaw.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

// The rows inserted into kh. Card numbers run from 100001 to 100000 + Members, which cardOf relies
// on.
constexpr int Members = 100000;
const char *const LookupSql = "select * from kh where bm = :bm";
const char *const AllSql = "select * from kh order by id";

QString shopPath()
{
    static QTemporaryDir dir;
    // The shop is built on the first call only. The temporary directory is also static and keeps
    // the file until the process exits, so every benchmark shares one file.
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("REDIrid1.mdb"));
        QString error;
        if (!Connection::createDatabase(p, &error))
            qFatal("cannot create the database: %s", qPrintable(error));
        Connection c(p);
        c.open();
        // All 100,000 inserts run in one transaction, committed once after the loop.
        Transaction tx(c);
        const QString sql = QStringLiteral(
            "insert into kh (bm, mm, mc, xb, dj, zk, ye, zxf, zjf, csrq, lxdh, lxdz, bz, kkrq, ztbj) "
            "values (:bm, '', :mc, '女', '金卡', :zk, :ye, :zxf, :zjf, '19850612', '13800000000', "
            "'幸福路88号', '', '2020-05-01', '可用')");
        for (int i = 1; i <= Members; ++i) {
            // Each member gets a distinct card, 100000 + i, and money values that grow with i. For
            // i = 3 the raw balance is 3 × 1234 = 3702.
            c.exec(sql, {{":bm", QString::number(100000 + i)},
                         {":mc", QStringLiteral("会员%1").arg(i)},
                         {":zk", Money::parse(u"0.85")},
                         {":ye", Money::fromRaw(i * 1234)},
                         {":zxf", Money::fromRaw(i * 5678)},
                         {":zjf", Money::fromRaw(i * 100)}});
        }
        tx.commit();
        return p;
    }();
    return path;
}

sqlite3 *openRaw()
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(shopPath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray key = databaseKey();
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr);
    return db;
}

// Reads every column of the current row the way a caller of the raw API would.
void readRow(sqlite3_stmt *stmt)
{
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        // Integer columns are fetched as 64-bit integers. Every other type goes through
        // sqlite3_column_text, which has SQLite convert the value to text.
        if (sqlite3_column_type(stmt, i) == SQLITE_INTEGER)
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, i));
        else
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
    }
}

QString cardOf(std::mt19937 &rng)
{
    // rng() % Members falls in 0..99999, so the card lies in 100001..200000 and always names an
    // inserted member. A draw of 250000 gives 50000 and the card 150001.
    return QString::number(100000 + 1 + int(rng() % Members));
}

void BM_LookupRaw(benchmark::State &state)
{
    sqlite3 *db = openRaw();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, LookupSql, -1, &stmt, nullptr);
    // Both lookup benchmarks use seed 7, so they look up the same sequence of cards.
    std::mt19937 rng(7);
    for (auto _ : state) {
        const QByteArray card = cardOf(rng).toUtf8();
        // The statement is reset before the next card is bound, because the previous iteration
        // stepped it to its end. SQLITE_TRANSIENT makes SQLite copy the card, whose buffer goes
        // away at the end of the iteration.
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, card.constData(), int(card.size()), SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            readRow(stmt);
            ++rows;
        }
        if (rows != 1)
            state.SkipWithError("member not found");
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}

void BM_LookupDataset(benchmark::State &state)
{
    Connection c(shopPath());
    c.open();
    Dataset q(c, QStringLiteral("kh"));
    std::mt19937 rng(7);
    for (auto _ : state) {
        // The statement and its card are set anew for each lookup. The balance column is then read
        // so the lookup's result is used.
        q.setStatement(QString::fromLatin1(LookupSql), {{QStringLiteral(":bm"), cardOf(rng)}});
        if (!q.open() || q.recordCount() != 1)
            state.SkipWithError("member not found");
        benchmark::DoNotOptimize(q.money(QStringLiteral("ye")));
    }
}

void BM_OpenAllRaw(benchmark::State &state)
{
    sqlite3 *db = openRaw();
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        // Preparing and finalizing sit inside the loop, so every iteration includes compiling the
        // statement.
        sqlite3_prepare_v2(db, AllSql, -1, &stmt, nullptr);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            readRow(stmt);
            ++rows;
        }
        sqlite3_finalize(stmt);
        // The expected count is one more than the rows shopPath inserts, so the check passes only
        // if kh holds exactly one row besides them.
        if (rows != Members + 1)
            state.SkipWithError("wrong row count");
    }
    sqlite3_close_v2(db);
}

void BM_OpenAllDataset(benchmark::State &state)
{
    Connection c(shopPath());
    c.open();
    Dataset q(c, QStringLiteral("kh"));
    // The statement is set once; each iteration only reopens the dataset and loads the rows.
    q.setStatement(QString::fromLatin1(AllSql));
    for (auto _ : state) {
        if (!q.open() || q.recordCount() != Members + 1)
            state.SkipWithError("wrong row count");
    }
}

} // namespace

BENCHMARK(BM_LookupRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupDataset)->Unit(benchmark::kMicrosecond);
// The full scans run for at least two seconds each, so several iterations of reading 100,001 rows
// are averaged.
BENCHMARK(BM_OpenAllRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenAllDataset)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Building the shop here keeps its creation out of the first benchmark's timing.
    shopPath(); // build the shop before timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
