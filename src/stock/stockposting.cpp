/*
 * Posts stock to the database. Purchase lines (cgfx) and movement lines (rkfx) are written audited
 * and booked into the goods table sp. Un-audit books a line's negation back and marks the line
 * unaudited. Conversion and replenishment change goods rows found by code, name and unit. Each
 * public posting except the removes runs through Connection::retrying, with one Transaction per
 * attempt whose commit is the last step. purchased and moved hold the stock arithmetic, and any
 * result that Money cannot hold is returned as Invalid instead of being written.
 */
#include "stockposting.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/unaudited.h"

#include <optional>

namespace StockPosting {
namespace {

// A database failure carries the connection's own error text.
Result fail(Connection &c)
{
    return {Status::Failed, c.errorText(), 0};
}

Result ok(qint64 id = 0)
{
    return {Status::Ok, {}, id};
}

// Out-of-range values get Invalid, which the dialogs show as information rather than as a warning.
Result tooLarge(const QString &what)
{
    return {Status::Invalid, QStringLiteral("金额超出范围：%1").arg(what), 0};
}

// A stock is written only when its count, its price and its value all fit in Money.
bool valid(const Stock &s)
{
    return s.kcsl.isValid() && s.kcjg.isValid() && s.kcje.isValid();
}

// Reads one row of a statement into a private query; nullopt on failure, an
// empty query when there is no row.
bool readOne(Connection &c, Dataset &q, const QString &sql, const Bindings &bindings)
{
    // A statement that cannot be set and one that fails to open both record the dataset's error on
    // the connection, so that fail(c) can report it.
    if (!q.setStatement(sql, bindings) || !q.open()) {
        c.recordError(q.lastError());
        return false;
    }
    return true;
}

struct GoodsRow
{
    qint64 id = 0; // 0 when there is none
    QString lb;
    Money jj;
    Stock stock;
};

std::optional<GoodsRow> goodsRow(Connection &c, const Triple &t)
{
    Dataset q(c, QString());
    // The select goes through c.forUpdate; when the same code, name and unit occur on several
    // rows, the lowest id is used.
    if (!readOne(c, q,
                 c.forUpdate(QStringLiteral("select id, lb, jj, kcsl, kcjg, kcje from sp "
                                            "where txm = :txm and ppgg = :ppgg and dw = :dw order by id limit 1")),
                 {{":txm", t.txm}, {":ppgg", t.ppgg}, {":dw", t.dw}}))
        return std::nullopt;
    // When no row is found, id stays 0, which is what callers test for a missing goods row.
    GoodsRow g;
    if (!q.isEmpty())
        g = {q.id(), q.text("lb"), q.money("jj"), {q.money("kcsl"), q.money("kcjg"), q.money("kcje")}};
    return g;
}

bool writeStock(Connection &c, qint64 id, const Stock &s)
{
    return c.exec(QStringLiteral("update sp set kcsl = :kcsl, kcjg = :kcjg, kcje = :kcje where id = :id"),
                  {{":kcsl", s.kcsl}, {":kcjg", s.kcjg}, {":kcje", s.kcje}, {":id", id}});
}

// A goods row that carries only what a posting knows of it; `ztbj` is set
// only when given.
bool insertGoods(Connection &c, const QString &lb, const Triple &t, const Stock &s, const QString &ztbj = {})
{
    Bindings b{{":lb", lb},         {":txm", t.txm},    {":ppgg", t.ppgg}, {":dw", t.dw},
               {":kcjg", s.kcjg},   {":kcsl", s.kcsl},  {":kcje", s.kcje}};
    // An empty ztbj leaves that column out of the insert.
    if (ztbj.isEmpty())
        return c.exec(QStringLiteral("insert into sp (lb, txm, ppgg, dw, kcjg, kcsl, kcje) "
                                     "values (:lb, :txm, :ppgg, :dw, :kcjg, :kcsl, :kcje)"),
                      b);
    b.emplace_back(QStringLiteral(":ztbj"), ztbj);
    return c.exec(QStringLiteral("insert into sp (lb, txm, ppgg, dw, kcjg, kcsl, kcje, ztbj) "
                                 "values (:lb, :txm, :ppgg, :dw, :kcjg, :kcsl, :kcje, :ztbj)"),
                  b);
}

enum class Kind { Purchase, Movement };

QString table(Kind k)
{
    return k == Kind::Purchase ? QStringLiteral("cgfx") : QStringLiteral("rkfx");
}

QString whoField(Kind k)
{
    return k == Kind::Purchase ? QStringLiteral("ghs") : QStringLiteral("lx");
}

// Books `sl` and `je` of a line (signs as given) into its goods row. A row
// that is missing is created from `created` (category, stock, discount mark).
Result book(Connection &c, Kind kind, const Triple &t, Money sl, Money je, const QString &lb, Money jg,
            const QString &ztbj)
{
    const auto g = goodsRow(c, t);
    if (!g)
        return fail(c);
    // A missing goods row is created with the line's own figures: a purchase of 5 at 3.00 for
    // 15.00 gives kcsl 5, kcjg 3.00 and kcje 15.00.
    if (g->id == 0) {
        const Stock s{sl, jg, je};
        if (!valid(s))
            return tooLarge(t.ppgg);
        return insertGoods(c, lb, t, s, ztbj) ? ok() : fail(c);
    }
    // A purchase reprices the stock from its value, while a movement keeps the price and only
    // recounts the value.
    const Stock s = kind == Kind::Purchase ? purchased(g->stock, sl, je) : moved(g->stock, sl);
    if (!valid(s))
        return tooLarge(t.ppgg);
    return writeStock(c, g->id, s) ? ok() : fail(c);
}

Bindings lineBindings(const Line &l, Money jg, Money sl, Money je)
{
    return {{":shbj", Audited}, {":rq", l.rq},   {":who", l.who}, {":jsr", l.jsr},
            {":lb", l.lb},      {":txm", l.txm}, {":ppgg", l.ppgg}, {":dw", l.dw},
            {":jg", jg},        {":sl", sl},     {":je", je},     {":bz", l.bz}};
}

// Writes a line audited (a new one when id is 0, else the un-audited line
// `id`) and books it. A typed price is kept to the cent; `exactPrice` keeps a
// price taken from the goods row as it stands (a replenishment at 2.125).
Result saveLine(Connection &c, Kind kind, qint64 id, const Line &l, bool exactPrice = false)
{
    // The quantity is always rounded to cents. A typed price is rounded too, and the amount comes
    // from l.je(). With exactPrice, a price of 2.125 and a quantity of 4 give je 8.50 while jg
    // stays 2.125.
    const Money sl = l.sl.rounded2();
    const Money jg = exactPrice ? l.jg : l.jg.rounded2();
    const Money je = exactPrice ? (jg * sl).rounded2() : l.je();
    if (!jg.isValid() || !sl.isValid() || !je.isValid())
        return tooLarge(l.ppgg);
    Bindings b = lineBindings(l, jg, sl, je);
    if (id == 0) {
        if (!c.exec(QStringLiteral("insert into %1 (shbj, rq, %2, jsr, lb, txm, ppgg, dw, jg, sl, je, bz) "
                                   "values (:shbj, :rq, :who, :jsr, :lb, :txm, :ppgg, :dw, :jg, :sl, :je, :bz)")
                        .arg(table(kind), whoField(kind)),
                    b))
            return fail(c);
        id = c.lastInsertId();
    } else {
        // An edit first re-reads the line's mark: a null value is reported as gone, and an audited
        // line is refused, so only un-audited lines are overwritten.
        const auto audited = c.scalar(QStringLiteral("select shbj from %1 where id = :id").arg(table(kind)),
                                      {{":id", id}});
        if (!audited)
            return fail(c);
        if (audited->isNull())
            return {Status::NotFound, QStringLiteral("此记录已不存在，请重新查询！"), 0};
        if (audited->toText() == Audited)
            return {Status::Audited, QStringLiteral("审核数据不可修改，请先反审！"), 0};
        b.emplace_back(QStringLiteral(":id"), id);
        if (!c.exec(QStringLiteral("update %1 set shbj = :shbj, rq = :rq, %2 = :who, jsr = :jsr, lb = :lb, "
                                   "txm = :txm, ppgg = :ppgg, dw = :dw, jg = :jg, sl = :sl, je = :je, bz = :bz "
                                   "where id = :id")
                        .arg(table(kind), whoField(kind)),
                    b))
            return fail(c);
    }
    // Only un-audited lines can be edited, and unaudit has already reversed their quantity, so the
    // full new values are booked here.
    Result r = book(c, kind, {l.txm, l.ppgg, l.dw}, sl, je, l.lb, jg, {});
    if (!r.ok())
        return r;
    return ok(id);
}

Result save(Connection &c, Kind kind, qint64 id, const Line &l)
{
    // A failed line returns before the commit, so nothing of the attempt is committed.
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    Result r = saveLine(c, kind, id, l);
    if (!r.ok())
        return r;
    return tx.commit() ? r : fail(c);
}

Result unaudit(Connection &c, Kind kind, qint64 id)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    Dataset q(c, QString());
    if (!readOne(c, q,
                 c.forUpdate(QStringLiteral("select shbj, lb, txm, ppgg, dw, jg, sl, je from %1 where id = :id")
                                 .arg(table(kind))),
                 {{":id", id}}))
        return fail(c);
    // Refuses a vanished line and a line that is already un-audited.
    if (q.isEmpty())
        return {Status::NotFound, QStringLiteral("此记录已不存在，请重新查询！"), 0};
    if (q.text("shbj") != Audited)
        return {Status::AlreadyUndone, QStringLiteral("数据已经反审！"), 0};
    const Triple t{q.text("txm"), q.text("ppgg"), q.text("dw")};
    // Negating sl and je reverses the original booking: a purchase of 5 for 15.00 books -5 and
    // -15.00 through purchased, which reprices the remaining stock.
    const Money sl = -q.money("sl"), je = -q.money("je");
    // A purchase re-creates a lost goods row as unknown; a movement keeps its
    // own category.
    const QString lb = kind == Kind::Purchase ? Unknown : q.text("lb");
    // A goods row that has vanished is recreated with the negated stock and Unknown as its ztbj.
    Result r = book(c, kind, t, sl, je, lb, q.money("jg"), Unknown);
    if (!r.ok())
        return r;
    // The line is marked un-audited only after its stock was reversed in the same transaction.
    if (!c.exec(QStringLiteral("update %1 set shbj = :shbj where id = :id").arg(table(kind)),
                {{":shbj", Unaudited}, {":id", id}}))
        return fail(c);
    return tx.commit() ? ok(id) : fail(c);
}

Result removeLine(Connection &c, Kind kind, qint64 id)
{
    // Each outcome of Unaudited::remove maps to a status; Failed falls through to the connection's
    // error.
    switch (Unaudited::remove(c, table(kind), id, Audited)) {
    case Unaudited::Removal::Deleted: return ok(id);
    case Unaudited::Removal::Gone: return {Status::NotFound, QStringLiteral("此记录已不存在，请重新查询！"), 0};
    case Unaudited::Removal::Audited: return {Status::Audited, AuditedText, 0};
    case Unaudited::Removal::Failed: break;
    }
    return fail(c);
}

} // namespace

Stock purchased(Stock s, Money q, Money a)
{
    // 10 at 2.00 (20.00) plus a purchase of 5 for 15.00 gives 15 worth 35.00, and the price
    // becomes 2.33.
    s.kcsl += q;
    s.kcje += a;
    if (!s.kcsl.isZero() && !s.kcje.isZero())
        s.kcjg = (s.kcje / s.kcsl).rounded2();
    else if (!s.kcsl.isZero())
        s.kcje = (s.kcjg * s.kcsl).rounded2();
    else if (s.kcsl.isValid())
        s.kcje = Money();
    return s;
}

Stock moved(Stock s, Money q)
{
    s.kcsl += q;
    // A movement does not change the price: 10 at 2.00 moved by -3 leaves 7 worth 14.00.
    s.kcje = (s.kcjg * s.kcsl).rounded2();
    return s;
}

static Result addPurchaseOnce(Connection &c, const Line &line)
{
    return save(c, Kind::Purchase, 0, line);
}

Result addPurchase(Connection &c, const Line &line)
{
    // retrying reruns the whole transaction, so each attempt reads the goods row again.
    return c.retrying([&] { return addPurchaseOnce(c, line); });
}

static Result savePurchaseOnce(Connection &c, qint64 id, const Line &line)
{
    return save(c, Kind::Purchase, id, line);
}

Result savePurchase(Connection &c, qint64 id, const Line &line)
{
    return c.retrying([&] { return savePurchaseOnce(c, id, line); });
}

static Result unauditPurchaseOnce(Connection &c, qint64 id)
{
    return unaudit(c, Kind::Purchase, id);
}

Result unauditPurchase(Connection &c, qint64 id)
{
    return c.retrying([&] { return unauditPurchaseOnce(c, id); });
}

static Result addMovementOnce(Connection &c, const Line &line)
{
    return save(c, Kind::Movement, 0, line);
}

Result addMovement(Connection &c, const Line &line)
{
    return c.retrying([&] { return addMovementOnce(c, line); });
}

static Result saveMovementOnce(Connection &c, qint64 id, const Line &line)
{
    return save(c, Kind::Movement, id, line);
}

Result saveMovement(Connection &c, qint64 id, const Line &line)
{
    return c.retrying([&] { return saveMovementOnce(c, id, line); });
}

static Result unauditMovementOnce(Connection &c, qint64 id)
{
    return unaudit(c, Kind::Movement, id);
}

Result unauditMovement(Connection &c, qint64 id)
{
    return c.retrying([&] { return unauditMovementOnce(c, id); });
}

Result removePurchase(Connection &c, qint64 id)
{
    return removeLine(c, Kind::Purchase, id);
}

Result removeMovement(Connection &c, qint64 id)
{
    return removeLine(c, Kind::Movement, id);
}

static Result zeroOnce(Connection &c, const QList<qint64> &goodsIds)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    // Count and value are zeroed but kcjg is kept; any failing id stops the whole batch before the
    // commit.
    for (qint64 id : goodsIds)
        if (!c.exec(QStringLiteral("update sp set kcsl = 0, kcje = 0 where id = :id"), {{":id", id}}))
            return fail(c);
    return tx.commit() ? ok() : fail(c);
}

Result zero(Connection &c, const QList<qint64> &goodsIds)
{
    return c.retrying([&] { return zeroOnce(c, goodsIds); });
}

static Result convertOnce(Connection &c, const Triple &source, const Triple &target, Money quantity, Money result)
{
    // Quantity and result are checked before any transaction starts.
    if (!quantity.isValid() || !result.isValid())
        return tooLarge(source.ppgg);
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    const auto from = goodsRow(c, source);
    if (!from)
        return fail(c);
    if (from->id == 0)
        return {Status::NotFound, QStringLiteral("当前商品已不存在，请重新查询！"), 0};
    // The source loses quantity at its own price and the target gains result at its own price:
    // converting 2 boxes into 24 pieces at 0.50 adds 12.00 to the target's value.
    Stock s = from->stock;
    s.kcsl -= quantity;
    s.kcje = (s.kcjg * s.kcsl).rounded2();
    if (!valid(s))
        return tooLarge(source.ppgg);
    if (!writeStock(c, from->id, s))
        return fail(c);
    const auto to = goodsRow(c, target);
    if (!to)
        return fail(c);
    // A missing target is created with category Unknown and only its count; its price and value
    // are default Money.
    if (to->id == 0) {
        if (!insertGoods(c, Unknown, target, {result, Money(), Money()}))
            return fail(c);
    } else {
        Stock t = to->stock;
        t.kcsl += result;
        t.kcje = (t.kcjg * t.kcsl).rounded2();
        if (!valid(t))
            return tooLarge(target.ppgg);
        if (!writeStock(c, to->id, t))
            return fail(c);
    }
    return tx.commit() ? ok() : fail(c);
}

Result convert(Connection &c, const Triple &source, const Triple &target, Money quantity, Money result)
{
    return c.retrying([&] { return convertOnce(c, source, target, quantity, result); });
}

static Result replenishOnce(Connection &c, const Triple &goods, const QString &ghs, const QString &jsr, const QString &rq,
                            Money sl)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    const auto g = goodsRow(c, goods);
    if (!g)
        return fail(c);
    // Replenishment needs the goods row itself, for its category and its purchase price jj.
    if (g->id == 0)
        return {Status::NotFound, QStringLiteral("当前商品已不存在，请重新查询！"), 0};
    Line l;
    l.rq = rq;
    l.who = ghs;
    l.jsr = jsr;
    l.lb = g->lb;
    l.txm = goods.txm;
    l.ppgg = goods.ppgg;
    l.dw = goods.dw;
    l.bz = ReplenishRemark;
    l.jg = g->jj;
    l.sl = sl;
    // exactPrice keeps jj unrounded; the line is written audited and booked by the same path as a
    // purchase.
    Result r = saveLine(c, Kind::Purchase, 0, l, true);
    if (!r.ok())
        return r;
    return tx.commit() ? r : fail(c);
}

Result replenish(Connection &c, const Triple &goods, const QString &ghs, const QString &jsr, const QString &rq,
                 Money sl)
{
    return c.retrying([&] { return replenishOnce(c, goods, ghs, jsr, rq, sl); });
}

std::optional<Goods> goodsByCode(Connection &c, const QString &code)
{
    Dataset q(c, QString());
    // Two rows are fetched so that a code on several rows can be told apart from a unique one; no
    // row, several rows and a read error all give nullopt.
    if (!readOne(c, q, QStringLiteral("select lb, txm, ppgg, dw, jj, kcjg from sp where txm = :txm order by id limit 2"),
                 {{":txm", code}})
        || q.recordCount() != 1)
        return std::nullopt;
    return Goods{q.text("lb"), q.text("txm"), q.text("ppgg"), q.text("dw"), q.money("jj"), q.money("kcjg")};
}

} // namespace StockPosting
