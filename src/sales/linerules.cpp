/*
 * Implements the line rules on `xsglc`. Each public rule hands a one-shot function to
 * `Connection::retrying`; the one-shot opens a transaction, asks `editable` whether the header in
 * `xsglz` is audited, and only then reads or writes lines matched by both `id` and `dh`. The marks
 * Pending, Saved and Deleted carry a line through its life: `add` writes Pending, `remove` drops a
 * Pending line or marks a Saved one Deleted, and `settle` and `abandon` resolve both marks when
 * the bill is saved or left. `mendLeftovers` clears what tills no longer running left behind,
 * asking about each till at most once per attempt. Prices, amounts and points come from
 * `BillLines`.
 */
#include "linerules.h"

#include "posting.h"
#include "readrows.h"

#include "db/connection.h"
#include "db/tills.h"

#include <QHash>

namespace LineRules {
namespace {

// `id` is the line added, edited or removed; rules that touch many lines leave it 0.
Result ok(qint64 id = 0)
{
    return {Status::Ok, {}, id};
}

// The error text is read right after the call that failed, so it describes that call and not a
// later one.
Result fail(Connection &c)
{
    return {Status::Failed, c.errorText(), 0};
}

// Used by `remove` and `edit` when no line that is not marked deleted matches both the id and the
// bill number.
Result notOnBill(const QString &dh)
{
    return {Status::NotOnBill, QStringLiteral("该明细不属于单据%1，未作改动！").arg(dh), 0};
}

// Ok, Posted when the bill of this number is checked out, Failed.
Result editable(Connection &c, const QString &dh)
{
    const auto n = c.scalar(QStringLiteral("select count(*) from xsglz where dh = :dh and shbj = :shbj"),
                            {{":dh", dh}, {":shbj", Posting::Audited}});
    // A count that cannot be read becomes Failed, so a bill is never treated as editable on a
    // failed read.
    if (!n)
        return fail(c);
    // A bill with no header yet (new and never saved) counts 0 and stays editable; only a header
    // marked Audited blocks changes.
    if (n->toInteger() > 0)
        return {Status::Posted, QStringLiteral("单据%1已审核，明细不可改动！").arg(dh), 0};
    return ok();
}

// Shared by `lines` and `oneLine`; `readLine` reads these same names, so a column added here must
// also be read there.
const QString LineColumns = QStringLiteral("id, bj, lb, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, bcjf, cbjg, "
                                           "cbje, maoli");

// The fields are filled in the declaration order of `Line`: id, the six texts, then the ten
// amounts.
Line readLine(const Dataset &r)
{
    return Line{r.id(),           r.text("bj"),     r.text("lb"),    r.text("txm"),   r.text("ppgg"),
                r.text("dw"),     r.text("zkbj"),   r.money("sl"),   r.money("yjg"),  r.money("zk"),
                r.money("jg"),    r.money("je"),    r.money("jfjs"), r.money("bcjf"), r.money("cbjg"),
                r.money("cbje"),  r.money("maoli")};
}

// The line `id` of the bill, unless it is marked deleted.
std::optional<std::vector<Line>> oneLine(Connection &c, const QString &dh, qint64 id)
{
    // Callers treat nullopt as a failed read and an empty vector as "not on this bill", which
    // covers a line of another bill and a line marked deleted.
    return SalesRows::read(c,
                           QStringLiteral("select %1 from xsglc where id = :id and dh = :dh and bj <> :ds")
                               .arg(LineColumns),
                           {{":id", id}, {":dh", dh}, {":ds", Deleted}}, readLine);
}

} // namespace

// Pending and Saved lines both count; ordering by `id` gives the order in which the lines were
// added.
std::optional<std::vector<Line>> lines(Connection &c, const QString &dh)
{
    return SalesRows::read(c,
                           QStringLiteral("select %1 from xsglc where dh = :dh and bj <> :ds order by id")
                               .arg(LineColumns),
                           {{":dh", dh}, {":ds", Deleted}}, readLine);
}

// Every line counts, whatever its quantity. Example: lines with sl 1 and 2 and je 10 and 20 give
// count 2, sl 3, je 30. A sum that does not fit is left invalid for `Totals::isValid` to catch.
Totals sum(const std::vector<Line> &lines)
{
    Totals t;
    for (const Line &l : lines) {
        ++t.count;
        t.sl += l.sl;
        t.je += l.je;
        t.bcjf += l.bcjf;
    }
    return t;
}

// nullopt only when the read fails; an empty bill gives a count of 0.
std::optional<Totals> totals(Connection &c, const QString &dh)
{
    const auto all = lines(c, dh);
    if (!all)
        return std::nullopt;
    return sum(*all);
}

// The amounts are checked before the transaction opens, so a price out of range never starts one.
// The new line is Pending with quantity 1 and carries its till in `syj`, so `mendLeftovers` can
// find it if that till stops.
static Result addOnce(Connection &c, const QString &dh, const BillLines::Goods &g, Money zk, const QString &level,
                      qint64 till)
{
    const auto p = BillLines::newLine(g, zk, level);
    if (!p.isValid() || !g.yjg.isValid() || !g.jfjs.isValid() || !g.cbjg.isValid() || !zk.isValid())
        return {Status::Invalid, QStringLiteral("金额超出范围，无法增加明细！"), 0};
    // The audit check and the insert run in one transaction, so they see the same state of the
    // header.
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    if (Result r = editable(c, dh); !r.ok())
        return r;
    if (!c.exec(QStringLiteral("insert into xsglc (dh, bj, lb, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, bcjf, "
                               "cbjg, cbje, maoli, syj) values (:dh, :bj, :lb, :txm, :ppgg, :dw, :zkbj, :sl, :yjg, "
                               ":zk, :jg, :je, :jfjs, :bcjf, :cbjg, :cbje, :maoli, :syj)"),
                {{":dh", dh},       {":bj", Pending},  {":lb", g.lb},     {":txm", g.txm},
                 {":ppgg", g.ppgg}, {":dw", g.dw},     {":zkbj", g.zkbj}, {":sl", Money::fromInt(1)},
                 {":yjg", g.yjg},   {":zk", zk},       {":jg", p.jg},     {":je", p.je},
                 {":jfjs", g.jfjs}, {":bcjf", p.bcjf}, {":cbjg", g.cbjg}, {":cbje", p.cbje},
                 {":maoli", p.maoli}, {":syj", till}}))
        return fail(c);
    // The id is taken before the commit, while the insert is still the connection's last
    // statement.
    const qint64 id = c.lastInsertId();
    if (!tx.commit())
        return fail(c);
    return ok(id);
}

// `retrying` reruns the whole one-shot, so every attempt checks the audit state again in a fresh
// transaction.
Result add(Connection &c, const QString &dh, const BillLines::Goods &g, Money zk, const QString &level,
           qint64 till)
{
    return c.retrying([&] { return addOnce(c, dh, g, zk, level, till); });
}

static Result removeOnce(Connection &c, const QString &dh, qint64 id)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    if (Result r = editable(c, dh); !r.ok())
        return r;
    const auto line = oneLine(c, dh, id);
    if (!line)
        return fail(c);
    if (line->empty())
        return notOnBill(dh);
    // A Pending line was never saved with the bill, so it goes at once. A Saved line only gets the
    // Deleted mark, so that `abandon` can bring it back if the bill is left unsaved.
    const bool pending = line->front().bj == Pending;
    const bool done = pending ? c.exec(QStringLiteral("delete from xsglc where id = :id and dh = :dh"),
                                       {{":id", id}, {":dh", dh}})
                              : c.exec(QStringLiteral("update xsglc set bj = :ds where id = :id and dh = :dh"),
                                       {{":ds", Deleted}, {":id", id}, {":dh", dh}});
    // The commit runs only when the write succeeded, because `&&` stops at the first false.
    return done && tx.commit() ? ok(id) : fail(c);
}

Result remove(Connection &c, const QString &dh, qint64 id)
{
    return c.retrying([&] { return removeOnce(c, dh, id); });
}

static Result editOnce(Connection &c, const QString &dh, qint64 id, Money sl, Money jg, const QString &level)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    if (Result r = editable(c, dh); !r.ok())
        return r;
    const auto line = oneLine(c, dh, id);
    if (!line)
        return fail(c);
    if (line->empty())
        return notOnBill(dh);
    const Line &l = line->front();
    // The cost price and points base come from the stored line, not from the caller. The mark `bj`
    // is left as it is, so an edited Saved line stays Saved.
    const auto p = BillLines::edited(jg, sl, l.cbjg, l.jfjs, level);
    // Checked after the amounts are derived, since a quantity and price that fit can still give an
    // amount that does not.
    if (!p.isValid() || !sl.isValid() || !jg.isValid())
        return {Status::Invalid, QStringLiteral("金额超出范围！"), 0};
    if (!c.exec(QStringLiteral("update xsglc set sl = :sl, jg = :jg, je = :je, cbje = :cbje, maoli = :maoli, "
                               "bcjf = :bcjf where id = :id and dh = :dh"),
                {{":sl", sl}, {":jg", p.jg}, {":je", p.je}, {":cbje", p.cbje}, {":maoli", p.maoli},
                 {":bcjf", p.bcjf}, {":id", id}, {":dh", dh}}))
        return fail(c);
    if (!tx.commit())
        return fail(c);
    return ok(id);
}

Result edit(Connection &c, const QString &dh, qint64 id, Money sl, Money jg, const QString &level)
{
    return c.retrying([&] { return editOnce(c, dh, id, sl, jg, level); });
}

static Result repriceOnce(Connection &c, const QString &dh, Money zk, const QString &level)
{
    // A discount that cannot be read is refused before the transaction opens.
    if (!zk.isValid())
        return {Status::Invalid, QStringLiteral("会员折扣无法计算明细金额，明细未改价！"), 0};
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    if (Result r = editable(c, dh); !r.ok())
        return r;
    const auto all = lines(c, dh);
    if (!all)
        return fail(c);
    // Each line is priced again from its own list price `yjg`, discount flag `zkbj`, quantity,
    // points base and stored cost amount. The new `zk` is written to every line. An Invalid line
    // returns before the commit.
    for (const Line &l : *all) {
        const auto p = BillLines::reprice(l.yjg, l.zkbj, l.sl, l.jfjs, l.cbje, zk, level);
        if (!p.isValid())
            return {Status::Invalid, QStringLiteral("会员折扣无法计算明细金额，明细未改价！"), 0};
        if (!c.exec(QStringLiteral("update xsglc set zk = :zk, jg = :jg, je = :je, bcjf = :bcjf, maoli = :maoli "
                                   "where id = :id and dh = :dh"),
                    {{":zk", zk}, {":jg", p.jg}, {":je", p.je}, {":bcjf", p.bcjf}, {":maoli", p.maoli},
                     {":id", l.id}, {":dh", dh}}))
            return fail(c);
    }
    if (!tx.commit())
        return fail(c);
    return ok();
}

Result reprice(Connection &c, const QString &dh, Money zk, const QString &level)
{
    return c.retrying([&] { return repriceOnce(c, dh, zk, level); });
}

// This opens no transaction of its own, so the caller's transaction makes it atomic. It returns
// false at the first statement that fails, and the second statement is then not run.
bool settle(Connection &c, const QString &dh)
{
    return c.exec(QStringLiteral("update xsglc set bj = :yz where dh = :dh and bj = :dz"),
                  {{":yz", Saved}, {":dh", dh}, {":dz", Pending}})
           && c.exec(QStringLiteral("delete from xsglc where dh = :dh and bj = :ds"), {{":dh", dh}, {":ds", Deleted}});
}

// This mirrors `settle` for bills left unsaved: Pending lines go and Deleted lines return to
// Saved. An empty list commits an empty transaction and returns Ok.
static Result abandonOnce(Connection &c, const QStringList &numbers)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    for (const QString &dh : numbers) {
        if (!c.exec(QStringLiteral("delete from xsglc where dh = :dh and bj = :dz"), {{":dh", dh}, {":dz", Pending}})
            || !c.exec(QStringLiteral("update xsglc set bj = :yz where dh = :dh and bj = :ds"),
                       {{":yz", Saved}, {":dh", dh}, {":ds", Deleted}}))
            return fail(c);
    }
    if (!tx.commit())
        return fail(c);
    return ok();
}

Result abandon(Connection &c, const QStringList &numbers)
{
    return c.retrying([&] { return abandonOnce(c, numbers); });
}

static Result mendLeftoversOnce(Connection &c, const QString &current, qint64 self)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    // Whether the till of a line or a held bill is gone (0: written by a
    // program that did not announce itself, or before tills were known).
    QHash<qint64, bool> gone;
    // The caller's own till (when `self` > 0) is never gone. Every other till is looked up once
    // and cached, so all three passes below give the same answer for it.
    auto isGone = [&](qint64 till) {
        if (till == self && self > 0)
            return false;
        auto it = gone.find(till);
        if (it == gone.end())
            it = gone.insert(till, !Tills::isRunning(c, till));
        return *it;
    };
    // First pass: the Pending lines of each gone till are deleted, except those on the bill
    // `current`.
    const auto pendingTills = SalesRows::read(c, QStringLiteral("select distinct syj from xsglc where bj = :dz"),
                                              {{":dz", Pending}},
                                              [](const Dataset &r) { return r.value("syj").toInteger(); });
    if (!pendingTills)
        return fail(c);
    for (qint64 till : *pendingTills)
        if (isGone(till)
            && !c.exec(QStringLiteral("delete from xsglc where bj = :dz and syj = :syj and dh <> :dh"),
                       {{":dz", Pending}, {":syj", till}, {":dh", current}}))
            return fail(c);
    // Lines marked deleted on a held bill come back unless a running till
    // has the bill open.
    const auto marked = SalesRows::read(c,
                                        QStringLiteral("select distinct xsglc.dh as dh, coalesce(xsglz.syj, 0) as syj "
                                                       "from xsglc left join xsglz on xsglz.dh = xsglc.dh "
                                                       "where xsglc.bj = :ds"),
                                        {{":ds", Deleted}}, [](const Dataset &r) {
                                            return std::pair<QString, qint64>(r.text("dh"), r.value("syj").toInteger());
                                        });
    if (!marked)
        return fail(c);
    // Second pass: a bill with no header or an unclaimed header (`syj` read as 0), or one claimed
    // by a gone till, gets its Deleted lines back as Saved, unless it is `current`. Example: a
    // held bill open on stopped till 3 has its deleted lines restored.
    for (const auto &[dh, till] : *marked)
        if ((till == 0 || isGone(till)) && dh != current
            && !c.exec(QStringLiteral("update xsglc set bj = :yz where dh = :dh and bj = :ds"),
                       {{":yz", Saved}, {":dh", dh}, {":ds", Deleted}}))
            return fail(c);
    // Third pass: headers claimed by gone tills are reset to `syj` 0, which lets `Posting::hold`
    // and `Posting::checkout` on another till take the held bill again.
    const auto claims = SalesRows::read(c, QStringLiteral("select distinct syj from xsglz where syj <> 0"), {},
                                        [](const Dataset &r) { return r.value("syj").toInteger(); });
    if (!claims)
        return fail(c);
    for (qint64 till : *claims)
        if (isGone(till) && !c.exec(QStringLiteral("update xsglz set syj = 0 where syj = :syj"), {{":syj", till}}))
            return fail(c);
    if (!tx.commit())
        return fail(c);
    return ok();
}

// Each retry reruns all three passes with a fresh cache of till states.
Result mendLeftovers(Connection &c, const QString &current, qint64 self)
{
    return c.retrying([&] { return mendLeftoversOnce(c, current, self); });
}

} // namespace LineRules
