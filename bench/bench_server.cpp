// The till on a PostgreSQL server: the generated shop of four years (shop.h)
// moved onto a private cluster that this program starts and stops, then the
// member load on a typed card number, the goods look-up on a typed code and
// the checkout of a 10-line bill, each beside the same statements through
// raw libpq in the same run. The checkout is durable (the server's default
// synchronous commit). Then the sales statistics over every posted line and
// the member list window on 100,000 members, each beside its statements
// through raw libpq, and four tills checking out 200 bills each at once
// against one till checking out all 800. The time is the wall clock's: most
// of it passes on the server. Each measurement's ratio ends the output.
#include "core/session.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dataset.h"
#include "db/transfer.h"
#include "members/Ukh1.h"
#include "sales/Uxstj1.h"
#include "sales/lookup.h"
#include "sales/posting.h"
#include "sales/salesqueries.h"
#include "shop.h"
#include "widgets/msg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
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

// In a till process: the address its parent gave.
QString tillAddress;

// The shop on the server (moved there at the first call).
QString address()
{
    if (!tillAddress.isEmpty())
        return tillAddress;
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

// The checkout's statements through raw libpq: each line's sales record and
// stock under a row lock, the header, the member under a row lock and the
// member ledger, the lines marked done, in one transaction.
void prepareCheckout(PGconn *c)
{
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
}

void rawCheckout(PGconn *c, const QByteArray &dh, const QByteArray &bm)
{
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

// The till's bill as the checkout window hands it over: its header, the
// amount due summed from its pending lines, paid by card.
struct TillBill
{
    Posting::BillHeader header;
    Money due;
};

TillBill tillBill(Connection &c, const QByteArray &dh, const QByteArray &bm)
{
    const auto total = c.scalar(QStringLiteral("select sum(je) as je from xsglc where dh = :dh"),
                                {{":dh", QString::fromLatin1(dh)}}, {QStringLiteral("je")});
    TillBill b;
    b.due = total ? total->toMoney() : Money();
    Posting::BillHeader &h = b.header;
    h.dh = QString::fromLatin1(dh);
    h.rq = h.kdrq = QStringLiteral("2099-12-31");
    h.zhidan = QStringLiteral("系统管理员");
    h.jsr = QStringLiteral("张师傅");
    h.hybm = QString::fromLatin1(bm);
    h.hymc = QStringLiteral("会员");
    return b;
}

Posting::Result tillCheckout(Connection &c, const TillBill &b)
{
    return Posting::checkout(c, b.header, Posting::Mode::New, {b.due, b.due, Money()});
}

void BM_ServerCheckoutRaw(benchmark::State &state)
{
    PGconn *c = rawConnection();
    preparePending(c);
    prepareCheckout(c);
    std::mt19937 rng(11);
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray dh = nextBill();
        const QByteArray bm = someCard(rng);
        pendingLines(c, dh, rng);
        state.ResumeTiming();
        rawCheckout(c, dh, bm);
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
        const TillBill b = tillBill(c, dh, bm);
        state.ResumeTiming();

        const auto r = tillCheckout(c, b);
        if (!r.ok())
            state.SkipWithError(qPrintable(r.error));
    }
    PQfinish(raw);
}

// Reads every value of a result, as a grid reading it would; its rows.
int readAll(PGresult *r)
{
    const int rows = PQntuples(r), columns = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            benchmark::DoNotOptimize(PQgetvalue(r, i, j));
            benchmark::DoNotOptimize(PQgetlength(r, i, j));
        }
    return rows;
}

// Prepares statements of the program's text (no named parameters), runs
// them in turn at each iteration and reads every row; the rows of the last.
void rawStatements(benchmark::State &state, const QStringList &statements)
{
    PGconn *c = rawConnection();
    for (int i = 0; i < statements.size(); ++i)
        must(PQprepare(c, QByteArray::number(i).constData(), statements[i].toUtf8().constData(), 0, nullptr), c);
    int rows = 0;
    for (auto _ : state) {
        for (int i = 0; i < statements.size(); ++i) {
            PGresult *r = run(c, QByteArray::number(i).constData(), {});
            rows = readAll(r);
            PQclear(r);
        }
    }
    state.counters["rows"] = rows;
    PQfinish(c);
}

// The program's data module on the server, the administrator logged in,
// every message answered.
struct Program
{
    Program() : dm(address())
    {
        DM1 = &dm;
        Session::current().start(Session::Administrator, {});
        Msg::setHandler([](const Msg::Message &) { return Msg::Answer::Ok; });
    }
    ~Program()
    {
        Msg::setHandler({});
        Session::current().clear();
        DM1 = nullptr;
    }
    TDM1 dm;
};

// The sales statistics over every posted line, without grouping.
SalesQueries::Statement allLines()
{
    const SalesQueries::Statement s = SalesQueries::statistics({});
    if (!s.bindings.empty())
        qFatal("the statistics over all lines bind values");
    return s;
}

void BM_ServerStatisticsRaw(benchmark::State &state)
{
    rawStatements(state, {allLines().sql()});
}

// Through its window, as "统计" shows it.
void BM_ServerStatistics(benchmark::State &state)
{
    Program p;
    TFxstj1 w;
    w.show();
    for (auto _ : state) {
        w.run({});
        if (w.dataset()->isEmpty())
            state.SkipWithError("no rows");
    }
    state.counters["rows"] = w.dataset()->recordCount();
}

// The member list's two statements: the balance sum, then every member.
void BM_ServerMemberListRaw(benchmark::State &state)
{
    rawStatements(state,
                  {QStringLiteral("SELECT sum(ye) as ye FROM kh"), QStringLiteral("SELECT * FROM kh\norder by id")});
}

// The member list window open on every member, its query run again.
void BM_ServerMemberList(benchmark::State &state)
{
    Program p;
    TFkh1 w;
    w.show();
    for (auto _ : state) {
        if (!TFkh1::query() || DM1->AQkh1.recordCount() < Members)
            state.SkipWithError(qPrintable(DM1->AQkh1.lastError()));
    }
    state.counters["rows"] = DM1->AQkh1.recordCount();
}

// Several tills at once, each a process of its own as the tills of a shop
// are programs on computers of their own: TillBills checkouts in all,
// shared out among the tills. Each till writes its pending bills and opens
// its connection before the timing; the time runs from the word to go until
// the last till is done.
constexpr int TillBills = 800;
int tillSerial = 1000000; // the first bill number of the next till

// A till process: `--till <address> raw|program <first bill> <bills>`.
int tillProcess(char **argv)
{
    tillAddress = QString::fromLocal8Bit(argv[2]);
    const bool raw = qstrcmp(argv[3], "raw") == 0;
    billCounter = std::atoi(argv[4]);
    const int bills = std::atoi(argv[5]);
    PGconn *c = rawConnection();
    preparePending(c);
    prepareCheckout(c);
    std::mt19937 rng(billCounter);
    std::vector<std::pair<QByteArray, QByteArray>> pending;
    must(PQexec(c, "begin"), c);
    for (int i = 0; i < bills; ++i) {
        pending.emplace_back(nextBill(), someCard(rng));
        pendingLines(c, pending.back().first, rng);
    }
    must(PQexec(c, "commit"), c);
    Connection program(tillAddress);
    std::vector<TillBill> tillBills;
    if (!raw) {
        if (!program.open())
            qFatal("cannot open: %s", qPrintable(program.errorText()));
        for (const auto &[dh, bm] : pending)
            tillBills.push_back(tillBill(program, dh, bm));
    }
    std::puts("ready");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    int failed = 0;
    for (int i = 0; i < bills; ++i) {
        if (raw)
            rawCheckout(c, pending[i].first, pending[i].second);
        else if (const auto r = tillCheckout(program, tillBills[i]); !r.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.error));
            ++failed;
        }
    }
    PQfinish(c);
    std::printf("failed %d\n", failed);
    return 0;
}

void tills(benchmark::State &state, const char *mode, int count)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int t = 0; t < count; ++t) {
            auto &p = processes.emplace_back(std::make_unique<QProcess>());
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--till"), address(), QString::fromLatin1(mode), QString::number(tillSerial),
                      QString::number(TillBills / count)});
            tillSerial += TillBills / count;
        }
        for (auto &p : processes)
            while (!p->canReadLine())
                if (!p->waitForReadyRead(-1))
                    qFatal("a till did not start");
        QElapsedTimer t;
        t.start();
        for (auto &p : processes) {
            p->readLine();
            p->write("go\n");
            p->closeWriteChannel();
        }
        int failed = 0;
        for (auto &p : processes) {
            p->waitForFinished(-1);
            const QByteArray out = p->readAll().trimmed();
            if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0 || !out.startsWith("failed "))
                state.SkipWithError("a till broke off");
            failed += out.mid(7).toInt();
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.counters["failed"] = failed;
        state.counters["checkouts_per_s"] = TillBills / (double(t.nsecsElapsed()) / 1e9);
    }
}

void BM_ServerOneTillRaw(benchmark::State &state) { tills(state, "raw", 1); }
void BM_ServerFourTillsRaw(benchmark::State &state) { tills(state, "raw", 4); }
void BM_ServerOneTill(benchmark::State &state) { tills(state, "program", 1); }
void BM_ServerFourTills(benchmark::State &state) { tills(state, "program", 4); }

// The table of figures, then each measurement's ratio against what it is
// compared with, beside its target.
class Ratios : public benchmark::ConsoleReporter
{
public:
    Ratios() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                m_ms[r.run_name.function_name] =
                    r.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        struct Pair
        {
            const char *what, *program, *base;
            double target;
        };
        const Pair pairs[] = {
            {"member load / raw", "BM_ServerMemberLoadTill", "BM_ServerMemberLoadRaw", 1.5},
            {"goods look-up / raw", "BM_ServerGoodsLookupTill", "BM_ServerGoodsLookupRaw", 1.5},
            {"checkout of 10 lines / raw", "BM_ServerCheckoutTill", "BM_ServerCheckoutRaw", 2},
            {"statistics over all lines / raw", "BM_ServerStatistics", "BM_ServerStatisticsRaw", 1.5},
            {"member list of 100,000 / raw", "BM_ServerMemberList", "BM_ServerMemberListRaw", 2},
            {"four tills / one till, raw", "BM_ServerFourTillsRaw", "BM_ServerOneTillRaw", 0},
            {"four tills / one till", "BM_ServerFourTills", "BM_ServerOneTill", 1.5},
            {"one till of 800 / raw", "BM_ServerOneTill", "BM_ServerOneTillRaw", 0},
        };
        for (const Pair &p : pairs) {
            if (!m_ms.count(p.program) || !m_ms.count(p.base))
                continue;
            const double ratio = m_ms[p.program] / m_ms[p.base];
            std::printf("%-34s %10.3f ms against %10.3f ms: %5.2fx", p.what, m_ms[p.program], m_ms[p.base], ratio);
            if (p.target > 0)
                std::printf(" (target <= %.1fx: %s)", p.target, ratio <= p.target ? "met" : "NOT MET");
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_ms;
};

} // namespace

BENCHMARK(BM_ServerMemberLoadRaw)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerMemberLoadTill)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerGoodsLookupRaw)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerGoodsLookupTill)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerCheckoutRaw)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ServerCheckoutTill)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ServerStatisticsRaw)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ServerStatistics)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ServerMemberListRaw)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ServerMemberList)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ServerOneTillRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ServerFourTillsRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ServerOneTill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ServerFourTills)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char **argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--till") == 0)
        return tillProcess(argv);
    Ratios ratios;
    const int code = BenchShop::runBenchmarks(argc, argv, [] { address(); }, &ratios);
    cluster("stop");
    return code;
}
