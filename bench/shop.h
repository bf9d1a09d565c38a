#pragma once

// The generated shop of four years that the benchmarks run on: 100,000
// members, 20,000 goods, 250,000 posted bills of 4 lines (1,000,000 lines),
// 200,000 purchase lines, 100,000 receivables and 100,000 payables. It is
// written once per program run into a temporary file (or once into the
// folder that SALON_BENCH_SHOP names, and kept there), with prepared
// statements through the raw SQLite C API in one transaction.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>
#include <random>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace benchmark {
class BenchmarkReporter;
}

namespace BenchShop {

constexpr int Members = 100000;
constexpr int Goods = 20000;
constexpr int PostedLines = 1000000;
constexpr int LinesPerBill = 4;
constexpr int PurchaseLines = 200000;
constexpr int Receivables = 100000;
constexpr int Payables = 100000;
constexpr int Days = 1460; // 2020-01-01 on

// The shop's file (generated at the first call).
QString path();

// The raw engine on a file, with the program's key and page size.
sqlite3 *openRaw(const QString &path);
void must(int rc, sqlite3 *db, const char *what);
sqlite3_stmt *prepare(sqlite3 *db, const char *sql);
void bindText(sqlite3_stmt *st, int i, const QByteArray &t);
// Steps once and resets.
void step(sqlite3 *db, sqlite3_stmt *st);
// Reads every column of the current row, as a grid would.
void readRow(sqlite3_stmt *st);
// Runs a query to its end, reading every row; the number of rows.
int readAll(sqlite3_stmt *st);
// Binds values by their names (":name"): texts as text, numbers as integers.
void bindAll(sqlite3_stmt *st, const std::vector<std::pair<QString, QVariant>> &values);

QByteArray card(int i);    // member i's card number, 1-based
QByteArray code(int i);    // goods i's code
QByteArray name(int i);    // goods i's name
QByteArray date(int day);  // "yyyy-mm-dd" of day `day` after 2020-01-01
QByteArray supplier(int i); // supplier i of 200

QByteArray someCard(std::mt19937 &rng);
QByteArray someCode(std::mt19937 &rng);

// A benchmark program's main: an offscreen application (the windows need
// one), the shop generated before any timing (and `before`, when given),
// then every benchmark, shown by `reporter` when given.
int runBenchmarks(int argc, char **argv, const std::function<void()> &before = {},
                  benchmark::BenchmarkReporter *reporter = nullptr);

} // namespace BenchShop
