/*
 * Deletes one row only while its shbj differs from the audited mark, with the check and the delete
 * in one transaction. removeOnce makes a single attempt, and remove hands the whole attempt to the
 * connection's retrying.
 */
#include "unaudited.h"

#include "connection.h"

namespace Unaudited {
namespace {

Removal removeOnce(Connection &c, const QString &table, qint64 id, const QString &auditedMark)
{
    Transaction tx(c);
    if (!tx.isActive())
        return Removal::Failed;
    const auto state =
        c.rows(c.forUpdate(QStringLiteral("select shbj from %1 where id = :id").arg(table)), {{":id", id}}, 1);
    if (!state)
        return Removal::Failed;
    if (state->empty())
        return Removal::Gone;
    // Compares the text of the row's first column with the mark, so a row that was audited
    // meanwhile is kept.
    if (state->front().front().toText() == auditedMark)
        return Removal::Audited;
    if (!c.exec(QStringLiteral("delete from %1 where id = :id").arg(table), {{":id", id}}) || !tx.commit())
        return Removal::Failed;
    return Removal::Deleted;
}

} // namespace

Removal remove(Connection &c, const QString &table, qint64 id, const QString &auditedMark)
{
    return c.retrying([&] { return removeOnce(c, table, id, auditedMark); });
}

} // namespace Unaudited
