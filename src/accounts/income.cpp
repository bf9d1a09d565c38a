/*
 * Validates and stores rows of other income and expenses, and adds their items. check and message
 * give the dialog's verdict and its text. save and addItem each run a one-shot worker inside the
 * connection's retrying call, so a retried attempt repeats the whole worker from its first check.
 * save puts the amount into se or ze by kind and reports an update that touched no row as
 * NotFound; addItem counts the kind-item pair and inserts it within one transaction.
 */
#include "income.h"

#include "db/connection.h"

namespace Income {

// The first failing test wins, in the order handler, kind, item, amount, kind value; an entry with
// both an empty handler and a zero amount gives NoHandler.
Verdict check(const Entry &e)
{
    if (e.jsr.trimmed().isEmpty())
        return Verdict::NoHandler;
    if (e.lb.trimmed().isEmpty())
        return Verdict::NoKind;
    if (e.xm.trimmed().isEmpty())
        return Verdict::NoItem;
    if (e.amount.isZero())
        return Verdict::ZeroAmount;
    if (!kinds().contains(e.lb.trimmed()))
        return Verdict::BadKind;
    return Verdict::Ok;
}

QString message(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Ok:
        return {};
    case Verdict::NoHandler:
        return QStringLiteral("经办人不可为空！");
    case Verdict::NoKind:
        return QStringLiteral("类别不可为空！");
    case Verdict::NoItem:
        return QStringLiteral("项目不可为空！");
    case Verdict::ZeroAmount:
        return QStringLiteral("金额不可为零！");
    case Verdict::BadKind:
        return QStringLiteral("类别只能是“收入”或“支出”！");
    }
    // Reached only for a value outside the enumerators, and gives an empty text just as Ok does.
    return {};
}

static Result saveOnce(Connection &c, const Entry &e, qint64 id)
{
    const QString lb = e.lb.trimmed();
    // Only a valid amount is rounded to two places; an invalid one passes through unchanged and is
    // refused on the next line.
    const Money amount = e.amount.isValid() ? e.amount.rounded2() : e.amount;
    // Unlike check, this also refuses a negative amount.
    if (!amount.isValid() || amount.isZero() || amount.isNegative())
        return {Status::Invalid, QStringLiteral("金额超出范围！")};
    if (!kinds().contains(lb))
        return {Status::Invalid, message(Verdict::BadKind)};
    // The column of the other kind gets a default Money; for kind 收入 and amount 12.5, se is 12.5
    // and ze is the default.
    const Money se = lb == In ? amount : Money();
    const Money ze = lb == Out ? amount : Money();
    Bindings b{{":rq", e.rq},   {":lb", lb},         {":xm", e.xm.trimmed()}, {":se", se},
               {":ze", ze},     {":jsr", e.jsr.trimmed()}, {":bz", e.bz.trimmed()}};
    if (id == 0) {
        if (!c.exec(QStringLiteral("insert into szfx (rq, lb, xm, se, ze, jsr, bz) "
                                   "values (:rq, :lb, :xm, :se, :ze, :jsr, :bz)"),
                    b))
            return {Status::Failed, c.errorText()};
        return {Status::Ok, {}, c.lastInsertId()};
    }
    b.emplace_back(QStringLiteral(":id"), id);
    if (!c.exec(QStringLiteral("update szfx set rq = :rq, lb = :lb, xm = :xm, se = :se, ze = :ze, jsr = :jsr, "
                               "bz = :bz where id = :id"),
                b))
        return {Status::Failed, c.errorText()};
    // An update that matched no row, such as a row deleted meanwhile, reports NotFound instead of
    // Ok.
    if (c.changes() == 0)
        return {Status::NotFound, QStringLiteral("找不到此记录，可能已被删除！")};
    return {Status::Ok, {}, id};
}

Result save(Connection &c, const Entry &e, qint64 id)
{
    return c.retrying([&] { return saveOnce(c, e, id); });
}

static Result addItemOnce(Connection &c, const QString &lb, const QString &xm)
{
    const QString kind = lb.trimmed(), item = xm.trimmed();
    if (kind.isEmpty())
        return {Status::Invalid, QStringLiteral("类别不可为空！")};
    if (item.isEmpty())
        return {Status::Invalid, QStringLiteral("项目不可为空！")};
    Transaction tx(c);
    if (!tx.isActive())
        return {Status::Failed, c.errorText()};
    const auto found = c.scalar(QStringLiteral("select count(*) from szxm where lb = :lb and xm = :xm"),
                                {{":lb", kind}, {":xm", item}});
    if (!found)
        return {Status::Failed, c.errorText()};
    // The count and the insert share one transaction, so a pair that is already counted gives
    // Duplicate instead of a second row.
    if (found->toInteger() > 0)
        return {Status::Duplicate, QStringLiteral("项目不可重复！")};
    if (!c.exec(QStringLiteral("insert into szxm (lb, xm) values (:lb, :xm)"), {{":lb", kind}, {":xm", item}}))
        return {Status::Failed, c.errorText()};
    // The new row's id is taken before the commit, and it is returned only if the commit succeeds.
    const qint64 id = c.lastInsertId();
    if (!tx.commit())
        return {Status::Failed, c.errorText()};
    return {Status::Ok, {}, id};
}

Result addItem(Connection &c, const QString &lb, const QString &xm)
{
    return c.retrying([&] { return addItemOnce(c, lb, xm); });
}

} // namespace Income
