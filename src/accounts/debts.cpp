/*
 * Posts debts and the payments or receipts against them; one set of functions serves both sides by
 * swapping table names, party columns and placeholders. Each public operation hands a static Once
 * function to Connection::retrying. That function opens a Transaction and rereads the rows it will
 * change by number or id through readRow. It then refuses with a Status when the stored state
 * forbids the change, or writes and commits. Any database refusal gives Failed with the
 * connection's error text. The verdict and message functions are pure checks for the dialogs.
 */
#include "debts.h"

#include "db/docnumbers.h"

#include "db/connection.h"
#include "db/dataset.h"

#include <optional>

namespace Debts {
namespace {

Result fail(Connection &c)
{
    return {Status::Failed, c.errorText()};
}

Result refuse(Status status, const QString &text)
{
    return {status, text};
}

bool isPayable(Side side)
{
    return side == Side::Payable;
}

// The one row a statement selects, or nullopt on failure; an empty result
// gives a dataset without rows.
struct Row
{
    // A Row with found false means the statement ran and matched nothing; nullopt is kept for a
    // failed read.
    bool found = false;
    qint64 id = 0;
    QString rq, dh, party, partyName, jsr, bz, shbj;
    // Filled from the column the caller names: `qk` for a debt, `je` for a settlement.
    Money amount;
};

std::optional<Row> readRow(Connection &c, const QString &sql, const Bindings &bindings, Side side, const QString &amount)
{
    Dataset q(c, QString());
    // Only the current row after open is read, so the statement must select the wanted row. `shbj`
    // is read only when the column exists, leaving it empty otherwise.
    if (!q.setStatement(sql, bindings) || !q.open())
        return std::nullopt;
    Row r;
    if (q.isEmpty())
        return r;
    r.found = true;
    r.id = q.id();
    r.rq = q.text(QStringLiteral("rq"));
    r.dh = q.text(QStringLiteral("dh"));
    r.jsr = q.text(QStringLiteral("jsr"));
    r.bz = q.text(QStringLiteral("bz"));
    r.amount = q.money(amount);
    if (isPayable(side)) {
        r.party = q.text(QStringLiteral("ghs"));
    } else {
        r.party = q.text(QStringLiteral("hybm"));
        r.partyName = q.text(QStringLiteral("hymc"));
    }
    if (q.columnIndex(QStringLiteral("shbj")) >= 0)
        r.shbj = q.text(QStringLiteral("shbj"));
    return r;
}

// The first debt of the number, as the shop has always taken it.
std::optional<Row> debtRow(Connection &c, Side side, const QString &dh)
{
    // When a number is held by more than one debt, the lowest id wins, so payments and take-backs
    // all act on that row.
    return readRow(c, c.forUpdate(QStringLiteral("select * from %1 where dh = :dh order by id limit 1").arg(debtTable(side))),
                   {{":dh", dh}}, side, QStringLiteral("qk"));
}

std::optional<Row> settlementRow(Connection &c, Side side, qint64 id)
{
    return readRow(c, c.forUpdate(QStringLiteral("select * from %1 where id = :id").arg(settlementTable(side))),
                   {{":id", id}}, side, QStringLiteral("je"));
}

QString partyColumns(Side side)
{
    // The column lists, placeholders and SET pairs all follow one order (payable ghs alone,
    // receivable hybm then hymc) and match what bindParty binds.
    return isPayable(side) ? QStringLiteral("ghs") : QStringLiteral("hybm, hymc");
}

QString partyValues(Side side)
{
    return isPayable(side) ? QStringLiteral(":party") : QStringLiteral(":party, :partyName");
}

QString partySet(Side side)
{
    return isPayable(side) ? QStringLiteral("ghs = :party") : QStringLiteral("hybm = :party, hymc = :partyName");
}

void bindParty(Bindings &b, Side side, const QString &party, const QString &partyName)
{
    b.emplace_back(QStringLiteral(":party"), party);
    // A payable binds no :partyName, as its SQL has no such placeholder.
    if (!isPayable(side))
        b.emplace_back(QStringLiteral(":partyName"), partyName);
}

Result overflow()
{
    return refuse(Status::Invalid, QStringLiteral("金额超出范围！"));
}

} // namespace

QString debtTable(Side side)
{
    return isPayable(side) ? QStringLiteral("yffx") : QStringLiteral("ysfx");
}

QString settlementTable(Side side)
{
    return isPayable(side) ? QStringLiteral("fkfx") : QStringLiteral("skfx");
}

static Result enterDebtOnce(Connection &c, Side side, const Debt &d)
{
    // Rounding to two decimals can itself give an invalid amount, which is refused along with zero
    // before any transaction opens.
    const Money qk = d.qk.isValid() ? d.qk.rounded2() : d.qk;
    if (!qk.isValid() || qk.isZero())
        return overflow();
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    // The number is taken here, in the saving transaction: the one shown in
    // the dialog when no other program took it meanwhile, else the next free.
    QString why;
    // kdrq gives the day of numbering; YF is used for payables, YS for receivables.
    const auto number = DocNumbers::take(c, side == Side::Payable ? DocNumbers::Kind::YF : DocNumbers::Kind::YS,
                                         QDate::fromString(d.kdrq, QStringLiteral("yyyy-MM-dd")), &why);
    if (!number)
        return why == DocNumbers::LimitMessage ? refuse(Status::NumberTaken, why) : fail(c);
    Bindings b{{":kdrq", d.kdrq}, {":dh", *number}, {":rq", d.rq}, {":qk", qk}, {":jsr", d.jsr}, {":bz", d.bz}};
    bindParty(b, side, d.party, d.partyName);
    if (!c.exec(QStringLiteral("insert into %1 (kdrq, dh, rq, %2, qk, jsr, bz) values (:kdrq, :dh, :rq, %3, :qk, :jsr, :bz)")
                    .arg(debtTable(side), partyColumns(side), partyValues(side)),
                b))
        return fail(c);
    const qint64 id = c.lastInsertId();
    if (!tx.commit())
        return fail(c);
    return {Status::Ok, {}, id, *number};
}

Result enterDebt(Connection &c, Side side, const Debt &d)
{
    // The whole attempt, transaction and number included, is what c.retrying is given to run.
    return c.retrying([&] { return enterDebtOnce(c, side, d); });
}

static Result changeDebtOnce(Connection &c, Side side, qint64 id, const Debt &shown, const Debt &d)
{
    const Money qk = d.qk.isValid() ? d.qk.rounded2() : d.qk;
    if (!qk.isValid() || qk.isZero())
        return overflow();
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    // Read by id inside the transaction, so the conflict check compares against the stored row.
    const auto stored = readRow(c, QStringLiteral("select * from %1 where id = :id").arg(debtTable(side)),
                                {{":id", id}}, side, QStringLiteral("qk"));
    if (!stored)
        return fail(c);
    if (!stored->found)
        return refuse(Status::NotFound, QStringLiteral("找不到此帐单，可能已被删除！"));
    const bool p = isPayable(side);
    // Any difference in date, party, amount, handler or remark between the stored and the shown
    // row counts as a change made meanwhile; kdrq and dh are not compared.
    if (stored->rq != shown.rq || stored->party != shown.party || (!p && stored->partyName != shown.partyName)
        || stored->amount != shown.qk || stored->jsr != shown.jsr || stored->bz != shown.bz)
        return refuse(Status::Conflict, Dataset::ConflictMessage);

    QStringList sets;
    Bindings b;
    // Adds a `field = :field` pair and its binding only when the dialog value differs from the
    // shown one.
    const auto change = [&](const char *field, const QString &was, const QString &now) {
        if (was == now)
            return;
        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(field));
        b.emplace_back(QStringLiteral(":") + QLatin1String(field), now);
    };
    change("rq", shown.rq, d.rq);
    change(p ? "ghs" : "hybm", shown.party, d.party);
    if (!p)
        change("hymc", shown.partyName, d.partyName);
    change("jsr", shown.jsr, d.jsr);
    change("bz", shown.bz, d.bz);
    if (qk != shown.qk) {
        // What is owed moves by what the operator typed over the amount shown.
        const Money delta = qk - shown.qk;
        const Money after = delta.isValid() ? stored->amount + delta : Money::invalid();
        if (!after.isValid())
            return overflow();
        sets << QStringLiteral("qk = :qk");
        b.emplace_back(QStringLiteral(":qk"), after);
    }
    // With nothing changed no update runs, yet the transaction still commits and the result is Ok.
    if (!sets.isEmpty()) {
        b.emplace_back(QStringLiteral(":id"), id);
        if (!c.exec(QStringLiteral("update %1 set %2 where id = :id").arg(debtTable(side), sets.join(QStringLiteral(", "))),
                    b))
            return fail(c);
    }
    if (!tx.commit())
        return fail(c);
    return {Status::Ok, {}, id};
}

Result changeDebt(Connection &c, Side side, qint64 id, const Debt &shown, const Debt &d)
{
    return c.retrying([&] { return changeDebtOnce(c, side, id, shown, d); });
}

Money owed(Connection &c, Side side, const QString &dh)
{
    const auto row = debtRow(c, side, dh);
    return row && row->found ? row->amount : Money();
}

static Result settleOnce(Connection &c, Side side, const Settlement &s, qint64 id)
{
    const Money je = s.je.isValid() ? s.je.rounded2() : s.je;
    if (!je.isValid() || je.isZero())
        return overflow();
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    // The debt is read by number inside the transaction, so what is owed comes from the stored
    // amount.
    const auto debt = debtRow(c, side, s.dh);
    if (!debt)
        return fail(c);
    if (!debt->found)
        return refuse(Status::NoDebt, QStringLiteral("找不到欠款帐单%1！").arg(s.dh));
    if (debt->amount.isZero())
        return refuse(Status::NothingOwed, message(side, SettleVerdict::NothingOwed));
    // Example: owed 100.00 and je 30.00 leave 70.00; je 100.00 leaves 0, and the debt is deleted
    // below. Any other rest, negative included, is written back as the new qk.
    const Money rest = debt->amount - je;
    if (!rest.isValid())
        return overflow();

    const QString table = settlementTable(side);
    // The row is saved audited, and its party comes from the debt, not from the dialog.
    Bindings b{{":shbj", Audited}, {":rq", s.rq}, {":dh", s.dh}, {":je", je}, {":jsr", s.jsr}, {":bz", s.bz}};
    bindParty(b, side, debt->party, debt->partyName);
    qint64 rowId = id;
    if (id == 0) {
        if (!c.exec(QStringLiteral("insert into %1 (shbj, rq, dh, %2, je, jsr, bz) values (:shbj, :rq, :dh, %3, :je, "
                                   ":jsr, :bz)")
                        .arg(table, partyColumns(side), partyValues(side)),
                    b))
            return fail(c);
        rowId = c.lastInsertId();
    } else {
        // An existing row must still be found and be unaudited before it is rewritten and its je
        // applied to the debt.
        const auto old = settlementRow(c, side, id);
        if (!old)
            return fail(c);
        if (!old->found)
            return refuse(Status::NotFound, QStringLiteral("找不到此记录，可能已被删除！"));
        if (old->shbj != Unaudited)
            return refuse(Status::IsAudited, QStringLiteral("审核数据不可修改，请先反审！"));
        b.emplace_back(QStringLiteral(":id"), id);
        if (!c.exec(QStringLiteral("update %1 set shbj = :shbj, rq = :rq, dh = :dh, %2, je = :je, jsr = :jsr, "
                                   "bz = :bz where id = :id")
                        .arg(table, partySet(side)),
                    b))
            return fail(c);
    }

    const QString debts = debtTable(side);
    // The debt is changed by its id, not its number, so only the row read above is touched.
    const bool ok = rest.isZero()
                        ? c.exec(QStringLiteral("delete from %1 where id = :id").arg(debts), {{":id", debt->id}})
                        : c.exec(QStringLiteral("update %1 set qk = :qk where id = :id").arg(debts),
                                 {{":qk", rest}, {":id", debt->id}});
    if (!ok || !tx.commit())
        return fail(c);
    return {Status::Ok, {}, rowId};
}

Result settle(Connection &c, Side side, const Settlement &s, qint64 id)
{
    return c.retrying([&] { return settleOnce(c, side, s, id); });
}

static Result unauditOnce(Connection &c, Side side, qint64 id)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    const auto s = settlementRow(c, side, id);
    if (!s)
        return fail(c);
    if (!s->found)
        return refuse(Status::NotFound, QStringLiteral("找不到此记录，可能已被删除！"));
    // Any mark other than Unaudited counts as audited and can be taken back.
    if (s->shbj == Unaudited)
        return refuse(Status::AlreadyUnaudited, QStringLiteral("数据已经反审！"));
    const auto debt = debtRow(c, side, s->dh);
    if (!debt)
        return fail(c);
    const QString debts = debtTable(side);
    if (debt->found) {
        // Example: a debt now owing 70.00 and a taken-back receipt of 30.00 owe 100.00 again.
        const Money qk = debt->amount + s->amount;
        if (!qk.isValid())
            return overflow();
        if (!c.exec(QStringLiteral("update %1 set qk = :qk where id = :id").arg(debts), {{":qk", qk}, {":id", debt->id}}))
            return fail(c);
    } else {
        // No debt of that number means the settlement cleared it. A new debt is inserted from the
        // settlement's number, date, party, amount, handler and remark, with an empty kdrq.
        Bindings b{{":kdrq", QString()}, {":dh", s->dh}, {":rq", s->rq}, {":qk", s->amount}, {":jsr", s->jsr},
                   {":bz", s->bz}};
        bindParty(b, side, s->party, s->partyName);
        if (!c.exec(QStringLiteral("insert into %1 (kdrq, dh, rq, %2, qk, jsr, bz) values (:kdrq, :dh, :rq, %3, :qk, "
                                   ":jsr, :bz)")
                        .arg(debts, partyColumns(side), partyValues(side)),
                    b))
            return fail(c);
    }
    if (!c.exec(QStringLiteral("update %1 set shbj = :shbj where id = :id").arg(settlementTable(side)),
                {{":shbj", Unaudited}, {":id", id}})
        || !tx.commit())
        return fail(c);
    return {Status::Ok, {}, id};
}

Result unaudit(Connection &c, Side side, qint64 id)
{
    return c.retrying([&] { return unauditOnce(c, side, id); });
}

static Result removeSettlementOnce(Connection &c, Side side, qint64 id)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    const auto s = settlementRow(c, side, id);
    if (!s)
        return fail(c);
    if (!s->found)
        return refuse(Status::NotFound, QStringLiteral("找不到此记录，可能已被删除！"));
    // Only the exact Audited mark is refused; the debt is left as it is either way.
    if (s->shbj == Audited)
        return refuse(Status::IsAudited, AuditedText);
    if (!c.exec(QStringLiteral("delete from %1 where id = :id").arg(settlementTable(side)), {{":id", id}})
        || !tx.commit())
        return fail(c);
    return {Status::Ok, {}, id};
}

Result removeSettlement(Connection &c, Side side, qint64 id)
{
    return c.retrying([&] { return removeSettlementOnce(c, side, id); });
}

DebtVerdict checkDebt(Side side, const Debt &d)
{
    // Checks run in a fixed order and the first failure is returned; text holding only blanks
    // counts as empty.
    if (d.party.trimmed().isEmpty())
        return DebtVerdict::NoParty;
    if (!isPayable(side) && d.partyName.trimmed().isEmpty())
        return DebtVerdict::NoName;
    // Only zero is caught here; an invalid amount passes and is refused with Invalid when saved.
    if (d.qk.isZero())
        return DebtVerdict::ZeroAmount;
    if (d.jsr.trimmed().isEmpty())
        return DebtVerdict::NoHandler;
    return DebtVerdict::Ok;
}

QString message(Side side, DebtVerdict verdict)
{
    const bool p = isPayable(side);
    switch (verdict) {
    case DebtVerdict::Ok:
        return {};
    case DebtVerdict::NoParty:
        return p ? QStringLiteral("厂商不可为空！") : QStringLiteral("会员卡号不可为空！");
    case DebtVerdict::NoName:
        return QStringLiteral("会员姓名不可为空！");
    case DebtVerdict::ZeroAmount:
        return p ? QStringLiteral("应付金额不可为零！") : QStringLiteral("应收金额不可为零！");
    case DebtVerdict::NoHandler:
        return QStringLiteral("经办人不可为空！");
    }
    return {};
}

SettleVerdict checkSettlement(const QString &dh, Money owedAmount, Money je, const QString &jsr)
{
    if (dh.trimmed().isEmpty())
        return SettleVerdict::NoBill;
    if (owedAmount.isZero())
        return SettleVerdict::NothingOwed;
    if (je.isZero())
        return SettleVerdict::ZeroAmount;
    if (jsr.trimmed().isEmpty())
        return SettleVerdict::NoHandler;
    return SettleVerdict::Ok;
}

QString message(Side side, SettleVerdict verdict)
{
    const bool p = isPayable(side);
    switch (verdict) {
    case SettleVerdict::Ok:
        return {};
    case SettleVerdict::NoBill:
        return QStringLiteral("帐单不可为空！");
    case SettleVerdict::NothingOwed:
        return p ? QStringLiteral("应付款为零，无须支付！") : QStringLiteral("应收款为零，无须支付！");
    case SettleVerdict::ZeroAmount:
        return p ? QStringLiteral("本次付款不可为零！") : QStringLiteral("本次收款不可为零！");
    case SettleVerdict::NoHandler:
        return QStringLiteral("经办人不可为空！");
    }
    return {};
}

Money readAmount(const QString &text, QString *error)
{
    const QString t = text.trimmed();
    // An empty text, or one holding only a sign, a point or both, reads as Money(), the zero
    // amount, with no error.
    if (t.isEmpty() || t == u"-" || t == u"." || t == u"-.")
        return Money();
    Money::ParseError e = Money::ParseError::None;
    const Money m = Money::parse(t, &e);
    // A parse that reports no error but gives an invalid amount is reported as overflow.
    if (e != Money::ParseError::None || !m.isValid()) {
        if (error)
            *error = Money::errorText(e == Money::ParseError::None ? Money::ParseError::Overflow : e);
        return Money::invalid();
    }
    const Money r = m.rounded2();
    // Rounding can push a fitting amount out of range, which is reported the same way.
    if (!r.isValid()) {
        if (error)
            *error = Money::errorText(Money::ParseError::Overflow);
        return Money::invalid();
    }
    return r;
}

} // namespace Debts
