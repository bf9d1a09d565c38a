// The till on a PostgreSQL server: the generated shop of four years (shop.h)
// moved onto a private cluster that this program starts and stops, then the
// member load on a typed card number, the goods look-up on a typed code and
// the checkout of a 10-line bill, each beside the same statements through
// raw libpq in the same run. The checkout is durable (the server's default
// synchronous commit).
#include "db/connection.h"
#include "db/transfer.h"
#include "sales/lookup.h"
#include "sales/posting.h"
#include "shop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <random>

namespace {

using namespace BenchShop;

constexpr int BillLines = 10;

QString clusterDir()
{
    static const QString dir =
        QDir::temp().filePath(QStringLiteral("salon-bench-pg-%1").arg(QCoreApplication::applicationPid()));
    return dir;
}

bool cluster(const char *command)
{
    return QProcess::execute(QStringLiteral("bash"), {QStringLiteral(SALON_SOURCE_DIR "/scripts/test-server"),
                                                      QString::fromLatin1(command), clusterDir()})
           == 0;
}

// The shop on the server (moved there at the first call).
QString address()
{
    static const QString a = [] {
        // A durable cluster, as a shop's server is.
        qputenv("SALON_TEST_DURABLE", "1");
        if (!cluster("restart"))
            qFatal("cannot start the bench's PostgreSQL cluster");
        const QString to = QStringLiteral("postgresql:///postgres?host=%1&user=postgres").arg(clusterDir());
        QElapsedTimer t;
        t.start();
        const Transfer::Result r = Transfer::fileToServer(BenchShop::path(), to);
        if (!r.ok)
            qFatal("cannot move the shop to the server: %s", qPrintable(r.error));
        Connection c(to);
        c.open();
        c.exec(QStringLiteral("analyze"));
        std::fprintf(stderr, "shop moved to the server in %.1f s\n", t.elapsed() / 1000.0);
        return to;
    }();
    return a;
}

PGconn *rawConnection()
{
    PGconn *c = PQconnectdb(address().toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        qFatal("cannot connect: %s", PQerrorMessage(c));
    return c;
}

void must(PGresult *r, PGconn *c)
{
    const auto s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        qFatal("%s", PQerrorMessage(c));
}

PGresult *run(PGconn *c, const char *name, std::initializer_list<QByteArray> values)
{
    std::vector<const char *> v;
    for (const QByteArray &b : values)
        v.push_back(b.constData());
    PGresult *r = PQexecPrepared(c, name, int(v.size()), v.data(), nullptr, nullptr, 0);
    must(r, c);
    return r;
}

void exec(PGconn *c, const char *name, std::initializer_list<QByteArray> values)
{
    PQclear(run(c, name, values));
}

// One look-up through raw libpq: bind, run, read every column.
template <class Key>
void rawLookup(benchmark::State &state, const char *sql, Key key)
{
    PGconn *c = rawConnection();
    must(PQprepare(c, "q", sql, 1, nullptr), c);
    std::mt19937 rng(7);
    for (auto _ : state) {
        const QByteArray k = key(rng);
        PGresult *r = run(c, "q", {k});
        if (PQntuples(r) != 1)
            state.SkipWithError("not found");
        for (int i = 0; i < PQnfields(r); ++i)
            benchmark::DoNotOptimize(QByteArray(PQgetvalue(r, 0, i), PQgetlength(r, 0, i)));
        PQclear(r);
    }
    PQfinish(c);
}

template <class Key>
void tillLookup(benchmark::State &state, bool members, Key key)
{
    Connection c(address());
    c.open();
    Lookup lookup(c);
    std::mt19937 rng(7);
    for (auto _ : state) {
        const QString k = QString::fromLatin1(key(rng));
        const bool found = members ? lookup.member(k).has_value() : lookup.goods(k).has_value();
        if (!found)
            state.SkipWithError("not found");
    }
}

void BM_ServerMemberLoadRaw(benchmark::State &state)
{
    rawLookup(state, "select * from kh where bm = $1", someCard);
}

void BM_ServerMemberLoadTill(benchmark::State &state)
{
    tillLookup(state, true, someCard);
}

void BM_ServerGoodsLookupRaw(benchmark::State &state)
{
    rawLookup(state, "select * from sp where txm = $1", someCode);
}

void BM_ServerGoodsLookupTill(benchmark::State &state)
{
    tillLookup(state, false, someCode);
}

// Ten pending lines of a new bill, written outside the timing.
int billCounter = 0;
QByteArray nextBill()
{
    ++billCounter;
    return "XS20991231" + QByteArray::number(billCounter % 9999 + 1).rightJustified(4, '0')
           + QByteArray::number(billCounter);
}

void pendingLines(PGconn *c, const QByteArray &dh, std::mt19937 &rng)
{
    for (int l = 0; l < BillLines; ++l)
        exec(c, "pending", {dh, QByteArray::number(1 + qint64(rng() % Goods))});
}

void preparePending(PGconn *c)
{
    must(PQprepare(c, "pending",
                   "insert into xsglc (dh, bj, lb, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, bcjf, cbjg, cbje, "
                   "maoli) select $1, 'dz', lb, txm, ppgg, dw, ztbj, 10000, xj, 10000, xj, xj, jfjs, 0, kcjg, kcjg, "
                   "xj - kcjg from sp where id = $2",
                   0, nullptr),
         c);
}

void BM_ServerCheckoutRaw(benchmark::State &state)
{
    PGconn *c = rawConnection();
    preparePending(c);
    const std::pair<const char *, const char *> statements[] = {
        {"taken", "select count(*) from xsglz where dh = $1"},
        {"header", "insert into xsglz (shbj, dh, kdrq, zhidan, rq, jsr, hybm, hymc, bcjf, bz, hjsl, hjje, ysje, skzf, "
                   "xjzf) values ('已审核', $1, '2099-12-31', '系统管理员', '2099-12-31', '张师傅', $2, '会员', 0, '', "
                   "100000, $3, $3, $3, 0)"},
        {"lines", "select lb, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli from xsglc where dh = $1 and bj in ('dz', "
                  "'yz') order by id"},
        {"fx", "insert into xsfx (dh, rq, hybm, hymc, jsr, lb, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, bz) values "
               "($1, '2099-12-31', $2, '会员', '张师傅', $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, '')"},
        {"stock", "select id, kcsl, kcjg from sp where txm = $1 and ppgg = $2 and dw = $3 order by id limit 1 for update"},
        {"stockSet", "update sp set kcsl = $1, kcje = $2 where id = $3"},
        {"member", "select id, zjf, zxf, ye from kh where bm = $1 order by id limit 1 for update"},
        {"memberSet", "update kh set zjf = $1, zxf = $2, ye = $3 where id = $4"},
        {"ledger", "insert into khls (hyid, hybm, sj, czy, dh, lx, bdye, bdzjf, bdzxf, ye, zjf, zxf) values ($1, $2, "
                   "'2099-12-31 00:00:00', '系统管理员', $3, '消费', $4, 0, $5, $6, $7, $8)"},
        {"mark", "update xsglc set bj = 'yz' where dh = $1 and bj = 'dz'"},
        {"drop", "delete from xsglc where dh = $1 and bj = 'ds'"},
    };
    for (const auto &[name, sql] : statements)
        must(PQprepare(c, name, sql, 0, nullptr), c);
    std::mt19937 rng(11);
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray dh = nextBill();
        const QByteArray bm = someCard(rng);
        pendingLines(c, dh, rng);
        state.ResumeTiming();

        PQclear(PQexec(c, "begin"));
        PQclear(run(c, "taken", {dh}));
        PGresult *lines = run(c, "lines", {dh});
        qint64 total = 0;
        for (int r = 0; r < PQntuples(lines); ++r) {
            auto col = [&](int i) { return QByteArray(PQgetvalue(lines, r, i)); };
            exec(c, "fx", {dh, bm, col(0), col(1), col(2), col(3), col(4), col(5), col(6), col(7), col(8), col(9)});
            total += col(6).toLongLong();
            if (col(0) == "服务类")
                continue;
            PGresult *s = run(c, "stock", {col(1), col(2), col(3)});
            if (PQntuples(s) == 1) {
                const qint64 qty = QByteArray(PQgetvalue(s, 0, 1)).toLongLong() - col(4).toLongLong();
                const qint64 price = QByteArray(PQgetvalue(s, 0, 2)).toLongLong();
                exec(c, "stockSet", {QByteArray::number(qty), QByteArray::number(price * qty / 10000),
                                     QByteArray(PQgetvalue(s, 0, 0))});
            }
            PQclear(s);
        }
        PQclear(lines);
        exec(c, "header", {dh, bm, QByteArray::number(total)});
        PGresult *m = run(c, "member", {bm});
        if (PQntuples(m) == 1) {
            const QByteArray id = PQgetvalue(m, 0, 0);
            const qint64 zjf = QByteArray(PQgetvalue(m, 0, 1)).toLongLong(),
                         zxf = QByteArray(PQgetvalue(m, 0, 2)).toLongLong(),
                         ye = QByteArray(PQgetvalue(m, 0, 3)).toLongLong();
            exec(c, "memberSet",
                 {QByteArray::number(zjf), QByteArray::number(zxf + total), QByteArray::number(ye - total), id});
            exec(c, "ledger", {id, bm, dh, QByteArray::number(-total), QByteArray::number(total),
                               QByteArray::number(ye - total), QByteArray::number(zjf), QByteArray::number(zxf + total)});
        }
        PQclear(m);
        exec(c, "mark", {dh});
        exec(c, "drop", {dh});
        must(PQexec(c, "commit"), c);
    }
    PQfinish(c);
}

void BM_ServerCheckoutTill(benchmark::State &state)
{
    Connection c(address());
    c.open();
    PGconn *raw = rawConnection();
    preparePending(raw);
    std::mt19937 rng(11);
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray dh = nextBill();
        const QByteArray bm = someCard(rng);
        pendingLines(raw, dh, rng);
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

        const auto r = Posting::checkout(c, h, Posting::Mode::New, {due, due, Money()});
        if (!r.ok())
            state.SkipWithError(qPrintable(r.error));
    }
    PQfinish(raw);
}

} // namespace

BENCHMARK(BM_ServerMemberLoadRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerMemberLoadTill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerGoodsLookupRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerGoodsLookupTill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerCheckoutRaw)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ServerCheckoutTill)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char **argv)
{
    const int code = BenchShop::runBenchmarks(argc, argv, [] { address(); });
    cluster("stop");
    return code;
}
