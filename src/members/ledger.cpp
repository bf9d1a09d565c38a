/*
 * Keeps each member's values and their ledger in step. post and setValues both run `apply`.
 * `apply` reads the member through `c.forUpdate` inside a transaction, derives the change and the
 * values after it, refuses any that do not fit, then updates `kh` and inserts a `khls` line before
 * committing. openingLine only checks that the member has no lines yet and leaves the line to
 * MemberLedger::writeOpeningLine. Each public writer wraps its attempt in `c.retrying`. check
 * compares the stored values with the ledger's sums and its last line in one joined query.
 */
#include "ledger.h"

#include "db/connection.h"
#include "db/dataset.h"

#include <optional>

namespace Ledger {
namespace {

// The shared refusal for values that do not fit.
const QString OutOfRange = QStringLiteral("会员金额超出范围！");

Result failed(Connection &c)
{
    Result r;
    r.error = c.errorText();
    return r;
}

struct Member
{
    qint64 id = 0;
    QString hybm;
    Values values;
};

// The member, read inside the caller's transaction; nullopt when the read
// fails, a member of id 0 when there is none.
std::optional<Member> readMember(Connection &c, const MemberRef &ref)
{
    Dataset q(c, QString());
    // By card, the lowest-id member holding that number is chosen. By id, the row itself is read.
    const bool set = ref.byId
                         ? q.setStatement(c.forUpdate(QStringLiteral("select id, bm, ye, zjf, zxf from kh where id = :id")),
                                          {{":id", ref.id}})
                         : q.setStatement(c.forUpdate(QStringLiteral("select id, bm, ye, zjf, zxf from kh where bm = :bm "
                                                                     "order by id limit 1")),
                                          {{":bm", ref.hybm}});
    if (!set || !q.open())
        return std::nullopt;
    Member m;
    if (!q.isEmpty()) {
        m.id = q.id();
        m.hybm = q.text(QStringLiteral("bm"));
        m.values = {q.money(QStringLiteral("ye")), q.money(QStringLiteral("zjf")), q.money(QStringLiteral("zxf"))};
    }
    return m;
}

// The text names the id or the card, whichever way the member was asked for. The reference's other
// field is copied as it stands.
Result noMember(const MemberRef &ref)
{
    Result r;
    r.status = Status::NoMember;
    r.error = ref.byId ? QStringLiteral("找不到会员（编号 %1）！").arg(ref.id)
                       : QStringLiteral("找不到会员卡号“%1”！").arg(ref.hybm);
    r.hybm = ref.hybm;
    r.memberId = ref.id;
    return r;
}

// All three values must be valid, not just one.
bool valid(const Values &v)
{
    return v.ye.isValid() && v.zjf.isValid() && v.zxf.isValid();
}

// Applies `change` to the member (target values computed from what is
// stored) and writes the line.
Result apply(Connection &c, const MemberRef &ref, const std::optional<Values> &change,
             const std::optional<Values> &target, const Entry &entry)
{
    Transaction tx(c);
    if (!tx.isActive())
        return failed(c);
    const auto m = readMember(c, ref);
    if (!m)
        return failed(c);
    if (m->id == 0)
        return noMember(ref);
    Result r;
    r.memberId = m->id;
    r.hybm = m->hybm;
    r.before = m->values;
    const Values &b = m->values;
    // Example for setValues: stored `ye` 100 and target 80 give a delta of −20, and after = 100 −
    // 20 = 80. For post, `change` is the delta itself.
    const Values delta = change ? *change : Values{target->ye - b.ye, target->zjf - b.zjf, target->zxf - b.zxf};
    const Values after{b.ye + delta.ye, b.zjf + delta.zjf, b.zxf + delta.zxf};
    // Both the delta and the result are checked, so a subtraction or addition that does not fit is
    // refused before any write.
    if (!valid(delta) || !valid(after)) {
        r.status = Status::Invalid;
        r.error = OutOfRange;
        return r;
    }
    r.after = after;
    // Only setValues skips an unchanged member. post with an all-zero change still updates and
    // writes a line.
    if (target && delta == Values{}) {
        r.status = Status::Ok;
        return r;
    }
    // The member row is updated first, then the line is written. The line records both the delta
    // and the values after it.
    if (!c.exec(QStringLiteral("update kh set ye = :ye, zjf = :zjf, zxf = :zxf where id = :id"),
                {{":ye", after.ye}, {":zjf", after.zjf}, {":zxf", after.zxf}, {":id", m->id}}))
        return failed(c);
    if (!c.exec(QStringLiteral("insert into khls (hyid, hybm, sj, czy, dh, lx, bdye, bdzjf, bdzxf, ye, zjf, zxf) "
                               "values (:hyid, :hybm, :sj, :czy, :dh, :lx, :bdye, :bdzjf, :bdzxf, :ye, :zjf, :zxf)"),
                {{":hyid", m->id},
                 {":hybm", m->hybm},
                 {":sj", MemberLedger::timestamp()},
                 {":czy", entry.czy},
                 {":dh", entry.dh},
                 {":lx", entry.lx},
                 {":bdye", delta.ye},
                 {":bdzjf", delta.zjf},
                 {":bdzxf", delta.zxf},
                 {":ye", after.ye},
                 {":zjf", after.zjf},
                 {":zxf", after.zxf}}))
        return failed(c);
    if (!tx.commit())
        return failed(c);
    r.status = Status::Ok;
    return r;
}

} // namespace

static Result postOnce(Connection &c, const MemberRef &member, const Values &change, const Entry &entry)
{
    // No target is passed, so `apply` adds `change` to what is stored.
    return apply(c, member, change, std::nullopt, entry);
}

Result post(Connection &c, const MemberRef &member, const Values &change, const Entry &entry)
{
    return c.retrying([&] { return postOnce(c, member, change, entry); });
}

static Result setValuesOnce(Connection &c, const MemberRef &member, const Values &values, const Entry &entry)
{
    // The target is checked before any transaction is opened. `apply` also checks the delta and
    // the result.
    if (!valid(values)) {
        Result r;
        r.status = Status::Invalid;
        r.error = OutOfRange;
        return r;
    }
    return apply(c, member, std::nullopt, values, entry);
}

Result setValues(Connection &c, const MemberRef &member, const Values &values, const Entry &entry)
{
    return c.retrying([&] { return setValuesOnce(c, member, values, entry); });
}

static Result openingLineOnce(Connection &c, const MemberRef &member, const Entry &entry)
{
    Transaction tx(c);
    if (!tx.isActive())
        return failed(c);
    const auto m = readMember(c, member);
    if (!m)
        return failed(c);
    if (m->id == 0)
        return noMember(member);
    Result r;
    r.memberId = m->id;
    r.hybm = m->hybm;
    // The stored values are reported as `after`, and `before` stays default, since the member row
    // is not changed.
    r.after = m->values;
    const auto lines = c.scalar(QStringLiteral("select count(*) from khls where hyid = :id"), {{":id", m->id}});
    if (!lines)
        return failed(c);
    // Any existing line for the member refuses the call, and nothing is written.
    if (lines->toInteger() > 0) {
        r.status = Status::HasLines;
        r.error = QStringLiteral("会员“%1”已有流水，不能再记期初！").arg(m->hybm);
        return r;
    }
    QString error;
    if (!MemberLedger::writeOpeningLine(c, m->id, entry.lx, entry.czy, &error) || !tx.commit()) {
        r.status = Status::Failed;
        // Prefers the text from writeOpeningLine. When that is empty, as after a failed commit,
        // the connection's error is used.
        r.error = error.isEmpty() ? c.errorText() : error;
        return r;
    }
    r.status = Status::Ok;
    return r;
}

Result openingLine(Connection &c, const MemberRef &member, const Entry &entry)
{
    return c.retrying([&] { return openingLineOnce(c, member, entry); });
}

namespace {

// A subquery groups `khls` by member for the line count, the sums of the changes and the highest
// line id. The second join fetches that line's values after. `%1` is placed before the `order by`,
// so `where` filters members.
CheckResult checkWhere(Connection &c, const QString &where, const Bindings &bindings)
{
    CheckResult out;
    Dataset q(c, QString());
    const bool set = q.setStatement(QStringLiteral(
        "select k.id, k.bm, k.ye, k.zjf, k.zxf, s.n, s.sye, s.szjf, s.szxf, l.ye as lye, l.zjf as lzjf, "
        "l.zxf as lzxf from kh k "
        "left join (select hyid, count(*) as n, sum(bdye) as sye, sum(bdzjf) as szjf, sum(bdzxf) as szxf, "
        "max(id) as lastid from khls group by hyid) s on s.hyid = k.id "
        "left join khls l on l.id = s.lastid %1 order by k.id").arg(where), bindings,
        {QStringLiteral("sye"), QStringLiteral("szjf"), QStringLiteral("szxf")});
    if (!set || !q.open()) {
        // `ok` stays false, and `mismatches` stays empty.
        out.error = q.lastError();
        return out;
    }
    for (q.first(); !q.eof(); q.next()) {
        const auto money = [&](const char *f) { return q.money(QString::fromLatin1(f)); };
        Mismatch m;
        m.memberId = q.id();
        m.hybm = q.text(QStringLiteral("bm"));
        m.lines = int(q.value(QStringLiteral("n")).toInteger());
        m.stored = {money("ye"), money("zjf"), money("zxf")};
        m.summed = {money("sye"), money("szjf"), money("szxf")};
        m.last = {money("lye"), money("lzjf"), money("lzxf")};
        // Example: stored `ye` 50, lines of +100 and −50, and a last line after of 50 match. A
        // stored 60 would be listed.
        if (m.stored != m.summed || m.stored != m.last)
            out.mismatches.push_back(m);
    }
    out.ok = true;
    return out;
}

} // namespace

CheckResult check(Connection &c)
{
    // With an empty condition, every member is checked.
    return checkWhere(c, QString(), {});
}

CheckResult check(Connection &c, qint64 memberId)
{
    // The filter is on `k.id`, so a missing member simply gives no rows.
    return checkWhere(c, QStringLiteral("where k.id = :id"), {{":id", memberId}});
}

} // namespace Ledger
