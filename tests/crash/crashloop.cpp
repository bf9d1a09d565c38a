// The till that is killed: it works on the shop's file in an endless loop
// (new bills checked out or held, held bills checked out, bills taken back
// and deleted, top-ups, exchanges, receipts of what bills left unpaid,
// purchases, replenishments and stock movements, each through its rule, and
// each of them taken back) until the crash test kills it at a random moment.
//
//     crashloop <database> <seed> [operations]
//
// Some postings run with an injected fault: the N-th row they write fails
// (a temporary trigger raises). Such a posting must report the failure and
// leave nothing behind, and the same posting is then run again without the
// fault. The program prints one line per operation ("ok ...", "refused ...",
// "fault ...") and ends with code 3 when a rule misbehaves: a failure
// reported as success, rows left by a failed posting, or a failure without a
// cause. With a count of operations it ends with 0 after them.
#include "accounts/debts.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/docnumbers.h"
#include "members/exchange.h"
#include "members/topup.h"
#include "sales/bills.h"
#include "sales/linerules.h"
#include "sales/posting.h"
#include "stock/stockposting.h"

#include <QDate>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// Text the fault triggers raise when they abort a write.
const QString Injected = QStringLiteral("injected fault");
const QString Operator = QStringLiteral("收银员");
const QString Salesperson = QStringLiteral("张师傅");
// Every document is dated this day. Day is the same date as text.
const QDate Today(2024, 3, 8);
const QString Day = QStringLiteral("2024-03-08");

// Prints "broken …" and flushes first, because _Exit skips destructors and stdio cleanup. Exit
// code 3 marks a rule that misbehaved.
[[noreturn]] void die(const QString &why)
{
    std::fprintf(stdout, "broken %s\n", why.toUtf8().constData());
    std::fflush(stdout);
    std::_Exit(3);
}

// Flushes each line so a reader sees it even if the process is killed right after.
void say(const char *outcome, const QString &what)
{
    std::fprintf(stdout, "%s %s\n", outcome, what.toUtf8().constData());
    std::fflush(stdout);
}

// Holds the connection and an mt19937 seeded from the command line. It also holds the number of
// the sales bill being built, which always names a bill not yet saved.
class Till
{
public:
    Till(Connection &c, unsigned seed) : m_c(c), m_rng(seed) {}

    // The bill number is taken before mendLeftovers because mendLeftovers is given it. Faults are
    // armed last because the triggers are temporary and tied to this connection.
    void start()
    {
        QString why;
        const auto number = DocNumbers::take(m_c, DocNumbers::Kind::XS, Today, &why);
        if (!number)
            die(QStringLiteral("no bill number: ") + why);
        m_dh = *number;
        // What the run that was killed left behind.
        if (!LineRules::mendLeftovers(m_c, m_dh).ok())
            die(QStringLiteral("cannot mend leftovers: ") + m_c.errorText());
        armFaults();
    }

    void step()
    {
        // Weights out of 100: new bill 38, checkout held 11, unaudit bill 9, delete held 2, top-up
        // 11, unaudit top-up 4, exchange 5, unaudit exchange 2, purchase 5, unaudit purchase 2,
        // movement 3, receipt 6, unaudit receipt 2.
        const int pick = int(m_rng() % 100);
        if (pick < 38)
            newBill();
        else if (pick < 49)
            checkoutHeld();
        else if (pick < 58)
            unauditBill();
        else if (pick < 60)
            deleteHeld();
        else if (pick < 71)
            topUp();
        else if (pick < 75)
            unauditTopUp();
        else if (pick < 80)
            exchange();
        else if (pick < 82)
            unauditExchange();
        else if (pick < 87)
            purchase();
        else if (pick < 89)
            unauditPurchase();
        else if (pick < 92)
            movement();
        else if (pick < 98)
            receipt();
        else
            unauditReceipt();
    }

private:
    // Gives 0 to n-1, so n must be positive.
    int random(int n) { return int(m_rng() % unsigned(n)); }

    // Gives the first column of every row as text. Any read failure ends the run.
    QStringList texts(const QString &sql, const Bindings &b = {})
    {
        Dataset q(m_c, QString());
        if (!q.setStatement(sql, b) || !q.open())
            die(QStringLiteral("cannot read: ") + sql + QStringLiteral(": ") + q.lastError());
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, 0).toText();
        return out;
    }

    // An empty list gives an empty string, which callers take as nothing to do.
    QString any(const QStringList &l) { return l.isEmpty() ? QString() : l[random(int(l.size()))]; }

    // Reads one value. A failed read ends the run.
    Money money(const QString &sql, const Bindings &b, const QString &column)
    {
        const auto v = m_c.scalar(sql, b, {column});
        if (!v)
            die(QStringLiteral("cannot read: ") + sql + QStringLiteral(": ") + m_c.errorText());
        return v->toMoney();
    }

    // ------------------------------------------------------------ faults

    // Temporary triggers (they live with this connection only): every row
    // written is logged, and the `fault_target`-th one fails.
    void armFaults()
    {
        // fault_target starts at 0. Each trigger counts its own row before comparing, so the count
        // is at least 1 and a target of 0 never fires.
        if (!m_c.exec(QStringLiteral("create temp table fault_log (n integer primary key, what text)"))
            || !m_c.exec(QStringLiteral("create temp table fault_target (n integer)"))
            || !m_c.exec(QStringLiteral("insert into fault_target (n) values (0)")))
            die(QStringLiteral("cannot set up faults: ") + m_c.errorText());
        // Every user table in the main database gets one trigger each for insert, update and
        // delete.
        for (const QString &table :
             texts(QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%'"))) {
            for (const char *op : {"insert", "update", "delete"}) {
                // The trigger runs before each row is written. It logs the row, then aborts when
                // the logged count equals the target; with a target of 3, the third row the
                // posting writes fails.
                const QString sql = QStringLiteral("create temp trigger fault_%1_%2 before %1 on main.%2 begin "
                                                   "insert into fault_log (what) values ('%1 %2'); "
                                                   "select raise(abort, '%3') "
                                                   "where (select count(*) from fault_log) = "
                                                   "(select n from fault_target); end")
                                        .arg(QString::fromLatin1(op), table, Injected);
                if (!m_c.exec(sql))
                    die(QStringLiteral("cannot set up faults: ") + m_c.errorText());
            }
        }
    }

    // Clearing the log restarts the count, so the target counts rows of the next posting only.
    void setFault(int n)
    {
        if (!m_c.exec(QStringLiteral("update fault_target set n = :n"), {{":n", n}})
            || !m_c.exec(QStringLiteral("delete from fault_log")))
            die(QStringLiteral("cannot set the fault: ") + m_c.errorText());
    }

    // Rows written since the last setFault.
    int written()
    {
        const auto v = m_c.scalar(QStringLiteral("select count(*) from fault_log"));
        if (!v)
            die(QStringLiteral("cannot read the fault log: ") + m_c.errorText());
        return int(v->toInteger());
    }

    // Runs a posting, one time in three with its N-th write failing first.
    // `run` gives whether it succeeded, whether it failed (a refusal is
    // neither) and its error text. True when it succeeded in the end.
    template <class F>
    bool post(const QString &what, F run)
    {
        // One posting in three is faulty, with a target of 1 to 8 rows.
        const bool faulty = random(3) == 0;
        const int target = faulty ? 1 + random(8) : 0;
        setFault(target);
        auto r = run();
        // Success is allowed only when the posting wrote fewer rows than the target, which means
        // the fault never fired.
        if (faulty && r.ok() && written() >= target)
            die(what + QStringLiteral(": a failed write is reported as success"));
        if (faulty && !r.ok()) {
            // Whatever stopped it, nothing of it may stay (the log's rows
            // go with the transaction).
            if (written() != 0)
                die(what + QStringLiteral(": a failed posting left rows behind"));
            if (m_c.inTransaction())
                die(what + QStringLiteral(": a failed posting left its transaction open"));
            // Only the Failed status counts as the fault firing. Any other non-ok status is a
            // refusal.
            const bool fired = r.status == decltype(r.status)::Failed;
            const QString first = r.error;
            setFault(0);
            r = run();
            // The same start without the fault: a refusal stays a refusal.
            if (!fired && r.ok())
                die(what + QStringLiteral(": a failed write is reported as a refusal: ") + first);
            if (fired)
                say("fault", what);
        }
        // Disarms the fault so later reads and postings outside post run unhindered.
        setFault(0);
        if (r.ok()) {
            say("ok", what);
            return true;
        }
        // Without an injected fault, a Failed outcome ends the run, while a refusal is only
        // reported.
        if (r.status == decltype(r.status)::Failed)
            die(what + QStringLiteral(" failed: ") + r.error);
        say("refused", what + QStringLiteral(": ") + r.error);
        return false;
    }

    // ------------------------------------------------------------ bills

    struct Member
    {
        QString bm, mc, dj;
        Money zk, ye;
    };

    // Takes the lowest-id kh row with that bm. A missing member ends the run.
    Member member(const QString &bm)
    {
        Dataset q(m_c, QString());
        if (!q.setStatement(QStringLiteral("select bm, mc, dj, zk, ye from kh where bm = :bm order by id limit 1"),
                            {{":bm", bm}})
            || !q.open() || q.isEmpty())
            die(QStringLiteral("no member ") + bm);
        q.first();
        return {q.text("bm"), q.text("mc"), q.text("dj"), q.money("zk"), q.money("ye")};
    }

    // Takes the lowest-id sp row with that txm. Missing goods end the run.
    BillLines::Goods goods(const QString &txm)
    {
        Dataset q(m_c, QString());
        if (!q.setStatement(QStringLiteral("select lb, txm, ppgg, dw, ztbj, xj, kcjg, jfjs from sp where txm = :txm "
                                           "order by id limit 1"),
                            {{":txm", txm}})
            || !q.open() || q.isEmpty())
            die(QStringLiteral("no goods ") + txm);
        q.first();
        return {q.text("lb"),   q.text("txm"),  q.text("ppgg"), q.text("dw"),
                q.text("ztbj"), q.money("xj"), q.money("kcjg"), q.money("jfjs")};
    }

    // The payment is built as due, card part, cash part. Branch 0 pays all on the card when the
    // balance covers it. Branch 1 puts min(balance, due) on the card and the rest in cash. Branch
    // 2 pays half in cash, so a due of 20 gives 10.00 and leaves the rest owed. Any branch whose
    // condition fails pays all in cash.
    Posting::Payment payment(Money due, const Member &m)
    {
        switch (random(4)) {
        case 0:
            if (m.bm != TopUp::DefaultCard && m.ye >= due)
                return {due, due, Money()};
            break;
        case 1:
            if (m.bm != TopUp::DefaultCard && m.ye > Money()) {
                const Money card = std::min(m.ye, due).rounded2();
                return {due, card, due - card};
            }
            break;
        case 2: {
            // Part left unpaid: a receivable.
            const Money cash = (due * Money::fromRaw(5000)).rounded2();
            return {due, Money(), cash};
        }
        default:
            break;
        }
        return {due, Money(), due};
    }

    // Writes 1 to 3 lines under the current number. One bill in four is held and the rest are
    // checked out. A bill that is not saved ends the run, so every pass moves to a fresh number.
    void newBill()
    {
        const Member m = member(any({QStringLiteral("0"), QStringLiteral("1001"), QStringLiteral("1002"),
                                     QStringLiteral("1003")}));
        const int count = 1 + random(3);
        for (int i = 0; i < count; ++i) {
            const BillLines::Goods g =
                goods(any({QStringLiteral("A001"), QStringLiteral("B002"), QStringLiteral("S003")}));
            // Scanning: each line is written as the goods are scanned.
            const LineRules::Result r = LineRules::add(m_c, m_dh, g, m.zk, m.dj);
            if (!r.ok())
                die(QStringLiteral("cannot add a line to ") + m_dh + QStringLiteral(": ") + r.error);
        }
        Posting::BillHeader h;
        h.dh = m_dh;
        h.rq = h.kdrq = Day;
        h.zhidan = Operator;
        h.jsr = Salesperson;
        h.hybm = m.bm;
        h.hymc = m.mc;
        bool saved = false;
        if (random(4) == 0) {
            saved = post(QStringLiteral("hold ") + m_dh,
                         [&] { return Posting::hold(m_c, h, Posting::Mode::New); });
        } else {
            const auto t = LineRules::totals(m_c, m_dh);
            if (!t)
                die(QStringLiteral("cannot sum the lines: ") + m_c.errorText());
            const Posting::Payment pay = payment(t->je, m);
            saved = post(QStringLiteral("checkout ") + m_dh,
                         [&] { return Posting::checkout(m_c, h, Posting::Mode::New, pay); });
        }
        if (!saved)
            die(QStringLiteral("bill ") + m_dh + QStringLiteral(" was not saved"));
        // Taken only after the save, so a killed run leaves its lines under the number start later
        // mends.
        const auto next = DocNumbers::take(m_c, DocNumbers::Kind::XS, Today);
        if (!next)
            die(QStringLiteral("out of bill numbers"));
        m_dh = *next;
    }

    // A random held bill, or empty when there is none.
    QString heldBill()
    {
        return any(texts(QStringLiteral("select dh from xsglz where shbj = :held order by dh"),
                         {{":held", Posting::Held}}));
    }

    // Rebuilds the header from the stored row, keeping its original date, and checks the bill out
    // in Modify mode against its current line totals.
    void checkoutHeld()
    {
        const QString dh = heldBill();
        if (dh.isEmpty())
            return;
        Dataset q(m_c, QString());
        if (!q.setStatement(QStringLiteral("select dh, rq, zhidan, jsr, hybm, hymc, bz from xsglz where dh = :dh"),
                            {{":dh", dh}})
            || !q.open() || q.isEmpty())
            die(QStringLiteral("cannot read held bill ") + dh);
        q.first();
        Posting::BillHeader h;
        h.dh = dh;
        h.rq = q.text("rq");
        h.zhidan = q.text("zhidan");
        h.jsr = q.text("jsr");
        h.hybm = q.text("hybm");
        h.hymc = q.text("hymc");
        h.bz = q.text("bz");
        const auto t = LineRules::totals(m_c, dh);
        if (!t)
            die(QStringLiteral("cannot sum the lines: ") + m_c.errorText());
        const Posting::Payment pay = payment(t->je, member(h.hybm));
        post(QStringLiteral("checkout held ") + dh,
             [&] { return Posting::checkout(m_c, h, Posting::Mode::Modify, pay); });
    }

    void unauditBill()
    {
        const QString dh = any(texts(QStringLiteral("select dh from xsglz where shbj = :audited order by dh"),
                                     {{":audited", Posting::Audited}}));
        if (!dh.isEmpty())
            post(QStringLiteral("unaudit ") + dh, [&] { return Bills::unaudit(m_c, dh, Operator); });
    }

    void deleteHeld()
    {
        const QString dh = heldBill();
        if (!dh.isEmpty())
            post(QStringLiteral("delete ") + dh, [&] { return Bills::remove(m_c, dh); });
    }

    // ------------------------------------------------------------ members

    QString card() { return any({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}); }

    // Picks a random audited id. With none, the empty text converts to 0, which callers skip.
    qint64 audited(const QString &table)
    {
        return any(texts(QStringLiteral("select id from %1 where shbj = :audited order by id").arg(table),
                         {{":audited", TopUp::Audited}}))
            .toLongLong();
    }

    // One top-up in five is a negative amount of 1 to 50 with no bonus. The rest are 10 to 500 in
    // steps of ten, with a bonus of 0, 5 or 10.
    void topUp()
    {
        TopUp::Entry e;
        e.rq = Day;
        e.hybm = card();
        e.jsr = Salesperson;
        if (random(5) == 0) {
            e.je = -Money::fromInt(1 + random(50));
        } else {
            e.je = Money::fromInt(10 * (1 + random(50)));
            e.zs = Money::fromInt(random(3) * 5);
        }
        post(QStringLiteral("top-up ") + e.hybm, [&] { return TopUp::save(m_c, e, Operator); });
    }

    void unauditTopUp()
    {
        if (const qint64 id = audited(QStringLiteral("czfx")))
            post(QStringLiteral("unaudit top-up %1").arg(id), [&] { return TopUp::unaudit(m_c, id, Operator); });
    }

    void exchange()
    {
        Exchange::Entry e;
        e.rq = Day;
        e.hybm = card();
        e.jsr = Salesperson;
        e.txm = QStringLiteral("G01");
        e.ppgg = QStringLiteral("护手霜");
        e.dw = QStringLiteral("支");
        e.sl = Money::fromInt(1 + random(2));
        post(QStringLiteral("exchange ") + e.hybm, [&] { return Exchange::save(m_c, e, Operator); });
    }

    void unauditExchange()
    {
        if (const qint64 id = audited(QStringLiteral("duihuan")))
            post(QStringLiteral("unaudit exchange %1").arg(id), [&] { return Exchange::unaudit(m_c, id, Operator); });
    }

    // ------------------------------------------------------------ debts

    // A member pays some or all of what a bill left unpaid.
    void receipt()
    {
        // Only bills with qk above zero are chosen.
        const QString dh = any(texts(QStringLiteral("select dh from ysfx where qk > 0 order by dh")));
        if (dh.isEmpty())
            return;
        const Money owed = Debts::owed(m_c, Debts::Side::Receivable, dh);
        Debts::Settlement s;
        s.rq = Day;
        s.dh = dh;
        s.jsr = Salesperson;
        // Half the time the full amount owed is paid. Otherwise 30% of it is paid, rounded to
        // cents and at least 0.01, then capped at what is owed; owed 0.02 gives 0.006, which
        // becomes 0.01.
        s.je = random(2) == 0 ? owed : std::max(Money::fromRaw(100), (owed * Money::fromRaw(3000)).rounded2());
        s.je = std::min(s.je, owed);
        post(QStringLiteral("receipt ") + dh,
             [&] { return Debts::settle(m_c, Debts::Side::Receivable, s); });
    }

    void unauditReceipt()
    {
        if (const qint64 id = audited(QStringLiteral("skfx")))
            post(QStringLiteral("unaudit receipt %1").arg(id),
                 [&] { return Debts::unaudit(m_c, Debts::Side::Receivable, id); });
    }

    // ------------------------------------------------------------ stock

    StockPosting::Line stockLine(const QString &who)
    {
        // The price is the goods' cost field, not the sale price.
        const BillLines::Goods g = goods(any({QStringLiteral("A001"), QStringLiteral("B002")}));
        StockPosting::Line l;
        l.rq = Day;
        l.who = who;
        l.jsr = Salesperson;
        l.lb = g.lb;
        l.txm = g.txm;
        l.ppgg = g.ppgg;
        l.dw = g.dw;
        l.jg = g.cbjg;
        return l;
    }

    void purchase()
    {
        StockPosting::Line l = stockLine(QStringLiteral("供货商"));
        // Buys 1 to 10 units; one purchase in three goes through replenish instead.
        l.sl = Money::fromInt(1 + random(10));
        if (random(3) == 0)
            post(QStringLiteral("replenish ") + l.txm, [&] {
                return StockPosting::replenish(m_c, {l.txm, l.ppgg, l.dw}, l.who, l.jsr, l.rq, l.sl);
            });
        else
            post(QStringLiteral("purchase ") + l.txm, [&] { return StockPosting::addPurchase(m_c, l); });
    }

    void unauditPurchase()
    {
        if (const qint64 id = audited(QStringLiteral("cgfx")))
            post(QStringLiteral("unaudit purchase %1").arg(id),
                 [&] { return StockPosting::unauditPurchase(m_c, id); });
    }

    void movement()
    {
        StockPosting::Line l = stockLine(QStringLiteral("盘点"));
        // Draws -3 to 3 and turns a zero into 1, so a movement never has zero quantity.
        l.sl = Money::fromInt(random(7) - 3);
        if (l.sl.isZero())
            l.sl = Money::fromInt(1);
        post(QStringLiteral("movement ") + l.txm, [&] { return StockPosting::addMovement(m_c, l); });
    }

    // Only a reference is kept, so the connection must outlive the Till.
    Connection &m_c;
    std::mt19937 m_rng;
    QString m_dh; // the bill being made
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: crashloop <database> <seed> [operations]\n");
        return 2;
    }
    // Opening the database file is the first step. Failure prints a "broken" line and gives code 3
    // like a misbehaving rule.
    Connection c(QString::fromLocal8Bit(argv[1]));
    if (!c.open()) {
        std::fprintf(stdout, "broken cannot open: %s\n", c.errorText().toUtf8().constData());
        return 3;
    }
    // Text that is not a number gives seed 0.
    Till till(c, unsigned(std::strtoul(argv[2], nullptr, 10)));
    till.start();
    // Printed once start has finished, before the first operation.
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    // A missing count or a count of 0 runs forever; a negative count runs no operations.
    const long operations = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 0;
    for (long n = 0; operations == 0 || n < operations; ++n)
        till.step();
    return 0;
}
