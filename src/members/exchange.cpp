/*
 * Saves, un-audits and deletes point-for-gift exchanges. Each public call hands a one-attempt
 * function to `c.retrying`. That function opens a Transaction, reads the `duihuan` row, the member
 * and the gift, and returns a refusal as soon as one check fails. Otherwise it writes the row,
 * posts the points change through Ledger::post and sets the gift's stock in `zp`, then commits.
 * Every early return happens before `tx.commit()`. `fail` carries the connection's error text with
 * the default Failed status, and `refuse` carries a chosen status and text.
 */
#include "exchange.h"

#include "ledger.h"
#include "topup.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/unaudited.h"

#include <optional>

namespace Exchange {
namespace {

// Leaves `status` at its default Failed and takes the error text from the connection's last
// failure.
Result fail(Connection &c)
{
    Result r;
    r.error = c.errorText();
    return r;
}

Result refuse(Status status, const QString &text)
{
    Result r;
    r.status = status;
    r.error = text;
    return r;
}

// Called only when a ledger posting is not ok. NoMember gets this namespace's own text and Invalid
// keeps the ledger's text. Any other ledger status, HasLines included, becomes Failed with the
// ledger's error.
Result fromLedger(const Ledger::Result &l)
{
    switch (l.status) {
    case Ledger::Status::NoMember:
        return refuse(Status::NoMember, QStringLiteral("会员不可为空！"));
    case Ledger::Status::Invalid:
        return refuse(Status::Invalid, l.error);
    default:
        return refuse(Status::Failed, l.error);
    }
}

// A gift as read from `zp`: `id` 0 means none was found, `sl` is its stock, `jg` its price and
// `jfjs` its points base.
struct Gift
{
    qint64 id = 0;
    Money sl, jg, jfjs;
};

// The first gift of the triple: nullopt when the read fails, a gift of id 0
// when there is none.
std::optional<Gift> readGift(Connection &c, const QString &txm, const QString &ppgg, const QString &dw)
{
    Dataset q(c, QString());
    if (!q.setStatement(QStringLiteral("select id, sl, jg, jfjs from zp where txm = :txm and ppgg = :ppgg and "
                                       "dw = :dw order by id limit 1"),
                        {{":txm", txm}, {":ppgg", ppgg}, {":dw", dw}})
        || !q.open())
        return std::nullopt;
    Gift g;
    // An empty result keeps the default Gift with id 0. When several gifts share the triple,
    // "first" means the lowest id.
    if (!q.isEmpty())
        g = {q.id(), q.money(QStringLiteral("sl")), q.money(QStringLiteral("jg")), q.money(QStringLiteral("jfjs"))};
    return g;
}

// Sets the gift's quantity to `sl` and its value to `sl` × its price.
bool setStock(Connection &c, const Gift &g, Money sl, Result &r)
{
    // Example: 3 units at price 2.50 give `je` 7.50. Validity is tested after the product, so an
    // invalid quantity and an overflowing value are both refused before the update. A negative
    // `sl` passes.
    const Money je = (sl * g.jg).rounded2();
    if (!sl.isValid() || !je.isValid()) {
        r = refuse(Status::Invalid, QStringLiteral("赠品库存超出范围！"));
        return false;
    }
    if (!c.exec(QStringLiteral("update zp set sl = :sl, je = :je where id = :id"),
                {{":sl", sl}, {":je", je}, {":id", g.id}})) {
        r = fail(c);
        return false;
    }
    return true;
}

// A snapshot of one `duihuan` row, with `id` 0 when there is none. `bcjf` is the number of points
// the save took, so unaudit gives back that exact amount even if the gift's base has changed
// since.
struct Row
{
    qint64 id = 0;
    QString shbj, hybm, txm, ppgg, dw;
    Money sl, jfjs, bcjf;
};

std::optional<Row> readRow(Connection &c, qint64 id)
{
    Dataset q(c, QString());
    if (!q.setStatement(QStringLiteral("select id, shbj, hybm, txm, ppgg, dw, sl, jfjs, bcjf from duihuan "
                                       "where id = :id"),
                        {{":id", id}})
        || !q.open())
        return std::nullopt;
    Row r;
    if (!q.isEmpty()) {
        const auto t = [&](const char *f) { return q.text(QString::fromLatin1(f)); };
        const auto m = [&](const char *f) { return q.money(QString::fromLatin1(f)); };
        r = {q.id(), t("shbj"), t("hybm"), t("txm"), t("ppgg"), t("dw"), m("sl"), m("jfjs"), m("bcjf")};
    }
    return r;
}

// The shared refusal for a row id that is no longer in `duihuan`, used by save, unaudit and
// remove.
const QString Gone = QStringLiteral("兑换记录已不存在，请重新查询！");

} // namespace

Money points(Money sl, Money jfjs)
{
    const Money p = sl * jfjs;
    // An invalid product is returned unrounded so callers can test `isValid`. Example: 3 × 12.5
    // gives 37.50.
    return p.isValid() ? p.rounded2() : p;
}

QString documentNumber(qint64 id)
{
    // Example: id 42 gives "DH42". Save and unaudit use the same number, so both ledger lines of
    // one exchange share it.
    return QStringLiteral("DH%1").arg(id);
}

// The input checks run before the transaction, so they touch no table. Zero is tested before the
// sign, so 0 gets its own message.
static Result saveOnce(Connection &c, const Entry &e, const QString &czy, qint64 id)
{
    if (e.hybm == TopUp::DefaultCard)
        return refuse(Status::DefaultCustomer, QStringLiteral("默认顾客（卡号0）不可兑换赠品！"));
    if (!e.sl.isValid())
        return refuse(Status::Invalid, QStringLiteral("数值超出范围！"));
    if (e.sl.isZero())
        return refuse(Status::Invalid, QStringLiteral("数量不可为0！"));
    if (e.sl.isNegative())
        return refuse(Status::Invalid, QStringLiteral("数量不可小于0！"));

    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    // Only an existing row is checked: it must still exist and be un-audited. A new row (id 0)
    // skips this.
    if (id != 0) {
        const auto row = readRow(c, id);
        if (!row)
            return fail(c);
        if (row->id == 0)
            return refuse(Status::NotFound, Gone);
        if (row->shbj != Unaudited)
            return refuse(Status::IsAudited, QStringLiteral("审核数据不可修改，请先反审！"));
    }
    // Picks the lowest-id member holding the card, the same pick as Ledger::MemberRef::card. The
    // name and points checked here are therefore those of the member the ledger then charges.
    Dataset member(c, QString());
    if (!member.setStatement(QStringLiteral("select mc, zjf from kh where bm = :bm order by id limit 1"),
                             {{":bm", e.hybm}})
        || !member.open())
        return fail(c);
    if (member.isEmpty())
        return refuse(Status::NoMember, QStringLiteral("会员不可为空！"));
    const auto gift = readGift(c, e.txm, e.ppgg, e.dw);
    if (!gift)
        return fail(c);
    if (gift->id == 0)
        return refuse(Status::NoGift, QStringLiteral("找不到赠品“%1”（%2，%3），不可兑换！").arg(e.ppgg, e.txm, e.dw));
    // When `shownBase` is nullopt, the base is not compared.
    if (e.shownBase && *e.shownBase != gift->jfjs)
        return refuse(Status::BaseChanged, BaseChangedText);
    const Money bcjf = points(e.sl, gift->jfjs);
    if (!bcjf.isValid())
        return refuse(Status::Invalid, QStringLiteral("数值超出范围！"));
    // Only more points than the member holds is refused. Example: with `zjf` 37.50 and `bcjf`
    // 37.50, the exchange goes through and leaves 0 points.
    if (bcjf > member.money(QStringLiteral("zjf")))
        return refuse(Status::TooFewPoints, QStringLiteral("积分不够，不可兑换！"));

    Result r;
    qint64 rowId = id;
    // Both the insert and the update write `shbj` as Audited. Unaudit gives back a row's points
    // and stock when it marks the row 未审核, so re-saving an edited row takes them once more.
    Bindings fields{{":shbj", Audited}, {":rq", e.rq},   {":hybm", e.hybm},
                    {":hymc", member.text(QStringLiteral("mc"))},
                    {":jsr", e.jsr},    {":txm", e.txm}, {":ppgg", e.ppgg}, {":dw", e.dw},
                    {":jfjs", gift->jfjs}, {":sl", e.sl}, {":bcjf", bcjf}, {":bz", e.bz}};
    if (id == 0) {
        if (!c.exec(QStringLiteral("insert into duihuan (shbj, rq, hybm, hymc, jsr, txm, ppgg, dw, jfjs, sl, bcjf, bz) "
                                   "values (:shbj, :rq, :hybm, :hymc, :jsr, :txm, :ppgg, :dw, :jfjs, :sl, :bcjf, :bz)"),
                    fields))
            return fail(c);
        // A new row's id is needed for the ledger's document number. An update keeps `id`.
        rowId = c.lastInsertId();
    } else {
        fields.emplace_back(QStringLiteral(":id"), id);
        if (!c.exec(QStringLiteral("update duihuan set shbj = :shbj, rq = :rq, hybm = :hybm, hymc = :hymc, jsr = :jsr, "
                                   "txm = :txm, ppgg = :ppgg, dw = :dw, jfjs = :jfjs, sl = :sl, bcjf = :bcjf, bz = :bz "
                                   "where id = :id"),
                    fields))
            return fail(c);
    }
    // Only the points change: the balance and total consumption changes stay default. Example:
    // `bcjf` 37.50 posts `zjf` −37.50.
    const Ledger::Result l = Ledger::post(c, Ledger::MemberRef::card(e.hybm), {{}, Money() - bcjf, {}},
                                          {MemberLedger::Exchange, czy, documentNumber(rowId)});
    if (!l.ok())
        return fromLedger(l);
    // The stock is set after the ledger post. A failure here returns before commit, with `r`
    // already filled by setStock.
    if (!setStock(c, *gift, gift->sl - e.sl, r))
        return r;
    if (!tx.commit())
        return fail(c);
    r.status = Status::Ok;
    r.id = rowId;
    r.bcjf = bcjf;
    // The member's points after the change are the ledger's own `after.zjf`.
    r.pointsAfter = l.after.zjf;
    return r;
}

Result save(Connection &c, const Entry &e, const QString &czy, qint64 id)
{
    // The whole attempt, transaction included, is what `c.retrying` may run again.
    return c.retrying([&] { return saveOnce(c, e, czy, id); });
}

// Steps in order: the row must exist and be audited, the member must exist, then the points go
// back through the ledger, then the stock, and then the row is marked.
static Result unauditOnce(Connection &c, qint64 id, const QString &czy)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    const auto row = readRow(c, id);
    if (!row)
        return fail(c);
    if (row->id == 0)
        return refuse(Status::NotFound, Gone);
    if (row->shbj == Unaudited)
        return refuse(Status::AlreadyUnaudited, QStringLiteral("数据已经反审！"));
    // Counts every member with the card. Ledger::post then picks the lowest-id one.
    const auto member = c.scalar(QStringLiteral("select count(*) from kh where bm = :bm"), {{":bm", row->hybm}});
    if (!member)
        return fail(c);
    if (member->toInteger() == 0)
        return refuse(Status::NoMember, QStringLiteral("会员资料不存在，不可反审！"));
    // Gives back exactly the row's `bcjf` as a positive points change, under the same document
    // number as the save.
    const Ledger::Result l = Ledger::post(c, Ledger::MemberRef::card(row->hybm), {{}, row->bcjf, {}},
                                          {MemberLedger::Reversal, czy, documentNumber(id)});
    if (!l.ok())
        return fromLedger(l);
    Result r;
    const auto gift = readGift(c, row->txm, row->ppgg, row->dw);
    if (!gift)
        return fail(c);
    // When the gift is gone, it is created again from the row's fields. `:zero` is bound once and
    // used for both price and value.
    if (gift->id == 0) {
        if (!c.exec(QStringLiteral("insert into zp (txm, ppgg, dw, jfjs, sl, jg, je) "
                                   "values (:txm, :ppgg, :dw, :jfjs, :sl, :zero, :zero)"),
                    {{":txm", row->txm}, {":ppgg", row->ppgg}, {":dw", row->dw}, {":jfjs", row->jfjs},
                     {":sl", row->sl}, {":zero", Money()}}))
            return fail(c);
    } else if (!setStock(c, *gift, gift->sl + row->sl, r)) {
        return r;
    }
    // Marking and commit share one test, so the failure of either reports the connection's error.
    if (!c.exec(QStringLiteral("update duihuan set shbj = :shbj where id = :id"), {{":shbj", Unaudited}, {":id", id}})
        || !tx.commit())
        return fail(c);
    r.status = Status::Ok;
    r.id = id;
    r.bcjf = row->bcjf;
    r.pointsAfter = l.after.zjf;
    return r;
}

Result unaudit(Connection &c, qint64 id, const QString &czy)
{
    return c.retrying([&] { return unauditOnce(c, id, czy); });
}

Result remove(Connection &c, qint64 id)
{
    // Delegates to Unaudited::remove and maps its four outcomes. Unlike save and unaudit, this
    // call is not wrapped in `c.retrying`.
    switch (Unaudited::remove(c, QStringLiteral("duihuan"), id, Audited)) {
    case Unaudited::Removal::Deleted: {
        Result r;
        r.status = Status::Ok;
        r.id = id;
        return r;
    }
    case Unaudited::Removal::Gone: return refuse(Status::NotFound, Gone);
    case Unaudited::Removal::Audited: return refuse(Status::IsAudited, AuditedText);
    case Unaudited::Removal::Failed: break;
    }
    return fail(c);
}

} // namespace Exchange
