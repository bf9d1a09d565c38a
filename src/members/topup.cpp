/*
 * Keeps top-up rows in `czfx` in step with the member ledger and manages the bonus tiers in
 * `czzs`. save validates an entry, takes the member's name by card number, inserts or rewrites the
 * row as audited and posts je + zs under the document number "CZ" + id. unaudit posts the negated
 * sum and marks the row unaudited, while remove deletes only an unaudited row through
 * Unaudited::remove. save, unaudit and setTiers each run one transaction repeated by
 * Connection::retrying. tiers, bonusFor and checkTiers read, apply and validate the threshold
 * table that setTiers rewrites.
 */
#include "topup.h"

#include "ledger.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/unaudited.h"

#include <algorithm>
#include <set>

namespace TopUp {
namespace {

// Status stays Failed, and the error is the connection's last error text.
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

// A ledger refusal as this rule's own.
Result fromLedger(const Ledger::Result &l)
{
    // A missing member gets the save dialog's own text rather than the ledger's.
    switch (l.status) {
    case Ledger::Status::NoMember:
        return refuse(Status::NoMember, QStringLiteral("会员不可为空！"));
    case Ledger::Status::Invalid:
        return refuse(Status::Invalid, l.error);
    default:
        return refuse(Status::Failed, l.error);
    }
}

// The columns that save and unaudit check: the audit mark, the card number and the two amounts.
struct Row
{
    qint64 id = 0;
    QString shbj;
    QString hybm;
    Money je;
    Money zs;
};

// The row `id` read inside the caller's transaction: nullopt when the read
// fails, a row of id 0 when there is none.
std::optional<Row> readRow(Connection &c, qint64 id)
{
    Dataset q(c, QString());
    if (!q.setStatement(QStringLiteral("select id, shbj, hybm, je, zs from czfx where id = :id"), {{":id", id}})
        || !q.open())
        return std::nullopt;
    // When the row is gone, r stays default with id 0, which the callers tell apart from a failed
    // read (nullopt).
    Row r;
    if (!q.isEmpty())
        r = {q.id(), q.text(QStringLiteral("shbj")), q.text(QStringLiteral("hybm")), q.money(QStringLiteral("je")),
             q.money(QStringLiteral("zs"))};
    return r;
}

} // namespace

QString documentNumber(qint64 id)
{
    // Example: row 57 gives "CZ57". save, unaudit and balanceAfter all find the row's ledger lines
    // by this text.
    return QStringLiteral("CZ%1").arg(id);
}

std::optional<Money> balanceAfter(Connection &c, qint64 id)
{
    Dataset q(c, QString());
    // Only TopUp lines of the document are read, newest id first. A row saved, taken back and
    // saved again therefore yields the balance after its latest save; reversal lines have another
    // type.
    if (!q.setStatement(QStringLiteral("select ye from khls where dh = :dh and lx = :lx order by id desc"),
                        {{":dh", documentNumber(id)}, {":lx", MemberLedger::TopUp}})
        || !q.open() || q.isEmpty())
        return std::nullopt;
    q.first();
    return q.money(QStringLiteral("ye"));
}

static Result saveOnce(Connection &c, const Entry &e, const QString &czy, qint64 id)
{
    // All entry checks come before the transaction. Example: je −50 with zs 10 is refused as a
    // withdrawal with a bonus.
    if (e.hybm == DefaultCard)
        return refuse(Status::DefaultCustomer, QStringLiteral("默认顾客（卡号0）不可充款！"));
    if (!e.je.isValid() || !e.zs.isValid())
        return refuse(Status::Invalid, QStringLiteral("数值超出范围！"));
    if (e.je.isZero())
        return refuse(Status::Invalid, QStringLiteral("本次充款不可为零！"));
    if (e.zs.isNegative())
        return refuse(Status::Invalid, QStringLiteral("赠送金额不可小于零！"));
    if (e.je.isNegative() && !e.zs.isZero())
        return refuse(Status::Invalid, QStringLiteral("提款没有赠送！"));
    // The balance moves by paid plus bonus, e.g. je 100 and zs 20 post 120. The sum is checked on
    // its own because two valid amounts can add beyond the range.
    const Money total = e.je + e.zs;
    if (!total.isValid())
        return refuse(Status::Invalid, QStringLiteral("数值超出范围！"));

    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    // The name is taken from the lowest-id member of the card number; a null result is treated as
    // no member.
    const auto name = c.scalar(QStringLiteral("select mc from kh where bm = :bm order by id limit 1"),
                               {{":bm", e.hybm}});
    if (!name)
        return fail(c);
    if (name->isNull())
        return refuse(Status::NoMember, QStringLiteral("会员不可为空！"));

    // The row is written as audited at once, on insert as on update; the same bindings serve both
    // statements.
    const Bindings fields{{":shbj", Audited}, {":rq", e.rq},  {":hybm", e.hybm}, {":hymc", name->toText()},
                          {":je", e.je},      {":zs", e.zs},  {":jsr", e.jsr},   {":bz", e.bz}};
    qint64 rowId = id;
    if (id == 0) {
        if (!c.exec(QStringLiteral("insert into czfx (shbj, rq, hybm, hymc, je, zs, jsr, bz) "
                                   "values (:shbj, :rq, :hybm, :hymc, :je, :zs, :jsr, :bz)"),
                    fields))
            return fail(c);
        rowId = c.lastInsertId();
    } else {
        // Only an unaudited row may be rewritten; the full new total is posted again below.
        const auto row = readRow(c, id);
        if (!row)
            return fail(c);
        if (row->id == 0)
            return refuse(Status::NotFound, QStringLiteral("充款记录已不存在，请重新查询！"));
        if (row->shbj != Unaudited)
            return refuse(Status::IsAudited, QStringLiteral("审核数据不可修改，请先反审！"));
        Bindings b = fields;
        b.emplace_back(QStringLiteral(":id"), id);
        if (!c.exec(QStringLiteral("update czfx set shbj = :shbj, rq = :rq, hybm = :hybm, hymc = :hymc, je = :je, "
                                   "zs = :zs, jsr = :jsr, bz = :bz where id = :id"),
                    b))
            return fail(c);
    }
    // The ledger finds the member by card number, so an edit that changes the card posts to the
    // new card's member. The document number ties the line to this row.
    const Ledger::Result l = Ledger::post(c, Ledger::MemberRef::card(e.hybm), {total, {}, {}},
                                          {MemberLedger::TopUp, czy, documentNumber(rowId)});
    if (!l.ok())
        return fromLedger(l);
    if (!tx.commit())
        return fail(c);
    Result r;
    r.status = Status::Ok;
    r.id = rowId;
    // The reported balance is the ledger's after-value from the same transaction.
    r.balanceAfter = l.after.ye;
    return r;
}

Result save(Connection &c, const Entry &e, const QString &czy, qint64 id)
{
    return c.retrying([&] { return saveOnce(c, e, czy, id); });
}

static Result unauditOnce(Connection &c, qint64 id, const QString &czy)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    const auto row = readRow(c, id);
    if (!row)
        return fail(c);
    if (row->id == 0)
        return refuse(Status::NotFound, QStringLiteral("充款记录已不存在，请重新查询！"));
    if (row->shbj == Unaudited)
        return refuse(Status::AlreadyUnaudited, QStringLiteral("数据已经反审！"));
    // Takes back je + zs as the stored row now holds them, which is what save posted for this row.
    const Money total = row->je + row->zs;
    if (!total.isValid())
        return refuse(Status::Invalid, QStringLiteral("数值超出范围！"));
    Result r;
    // Existence is checked first so that a deleted member skips the ledger, leaving balanceAfter
    // at its default.
    const auto member = c.scalar(QStringLiteral("select count(*) from kh where bm = :bm"), {{":bm", row->hybm}});
    if (!member)
        return fail(c);
    // A member that is gone is skipped: the row is taken back all the same.
    if (member->toInteger() > 0) {
        // Money() − total negates the sum, e.g. 120 becomes −120, posted as a Reversal under the
        // row's own document number.
        const Ledger::Result l = Ledger::post(c, Ledger::MemberRef::card(row->hybm), {Money() - total, {}, {}},
                                              {MemberLedger::Reversal, czy, documentNumber(id)});
        if (!l.ok())
            return fromLedger(l);
        r.balanceAfter = l.after.ye;
    }
    // The mark changes only after the ledger post succeeded; any failure returns before commit.
    if (!c.exec(QStringLiteral("update czfx set shbj = :shbj where id = :id"), {{":shbj", Unaudited}, {":id", id}})
        || !tx.commit())
        return fail(c);
    r.status = Status::Ok;
    r.id = id;
    return r;
}

Result unaudit(Connection &c, qint64 id, const QString &czy)
{
    return c.retrying([&] { return unauditOnce(c, id, czy); });
}

Result remove(Connection &c, qint64 id)
{
    // Each outcome of Unaudited::remove maps to a Status; Failed leaves the switch and reports the
    // connection's error text.
    switch (Unaudited::remove(c, QStringLiteral("czfx"), id, Audited)) {
    case Unaudited::Removal::Deleted: {
        Result r;
        r.status = Status::Ok;
        r.id = id;
        return r;
    }
    case Unaudited::Removal::Gone: return refuse(Status::NotFound, QStringLiteral("充款记录已不存在，请重新查询！"));
    case Unaudited::Removal::Audited: return refuse(Status::IsAudited, AuditedText);
    case Unaudited::Removal::Failed: break;
    }
    return fail(c);
}

std::optional<std::vector<Tier>> tiers(Connection &c)
{
    Dataset q(c, QString());
    // Sorted by threshold, and ties by id, so the list comes back in the order setTiers stores it.
    if (!q.setStatement(QStringLiteral("select je, zs from czzs order by je, id")) || !q.open())
        return std::nullopt;
    std::vector<Tier> out;
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.money(QStringLiteral("je")), q.money(QStringLiteral("zs"))});
    return out;
}

// Picks the tier with the largest threshold not above `paid`, whatever the list order. Example:
// tiers 100→10 and 500→80 give 10 for paid 300, 80 for paid 500 and 0 for paid 50.
Money bonusFor(const std::vector<Tier> &tiers, Money paid)
{
    Money bonus;
    Money reached;
    bool any = false;
    // A zero, negative (withdrawal) or out-of-range payment gets no bonus.
    if (!paid.isValid() || paid.isNegative() || paid.isZero())
        return bonus;
    for (const Tier &t : tiers) {
        // `any` lets the first reachable tier count before `reached` holds a real threshold.
        if (t.je <= paid && (!any || t.je > reached)) {
            reached = t.je;
            bonus = t.zs;
            any = true;
        }
    }
    return bonus;
}

QString checkTiers(const std::vector<Tier> &tiers)
{
    // Stops at the first problem, so only one message is returned; duplicates are found by the raw
    // amount.
    std::set<qint64> seen;
    for (const Tier &t : tiers) {
        if (!t.je.isValid() || !t.zs.isValid())
            return QStringLiteral("数值超出范围！");
        if (t.je.isNegative() || t.je.isZero())
            return QStringLiteral("充值金额必须大于零！");
        if (t.zs.isNegative())
            return QStringLiteral("赠送金额不可小于零！");
        if (!seen.insert(t.je.raw()).second)
            return QStringLiteral("充值金额%1不可重复！").arg(t.je.toShort());
    }
    return {};
}

static Result setTiersOnce(Connection &c, const std::vector<Tier> &list)
{
    const QString why = checkTiers(list);
    if (!why.isEmpty())
        return refuse(Status::Invalid, why);
    // The tiers are inserted in threshold order, so row ids ascend with je.
    std::vector<Tier> sorted = list;
    std::sort(sorted.begin(), sorted.end(), [](const Tier &a, const Tier &b) { return a.je < b.je; });
    Transaction tx(c);
    // The whole table is emptied and refilled in one transaction; an empty list leaves no tiers.
    if (!tx.isActive() || !c.exec(QStringLiteral("delete from czzs")))
        return fail(c);
    for (const Tier &t : sorted)
        if (!c.exec(QStringLiteral("insert into czzs (je, zs) values (:je, :zs)"), {{":je", t.je}, {":zs", t.zs}}))
            return fail(c);
    if (!tx.commit())
        return fail(c);
    Result r;
    r.status = Status::Ok;
    return r;
}

Result setTiers(Connection &c, const std::vector<Tier> &list)
{
    return c.retrying([&] { return setTiersOnce(c, list); });
}

} // namespace TopUp
