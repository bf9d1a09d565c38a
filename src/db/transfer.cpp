/*
 * Copies a shop's data file into an empty server database and keeps the copy only if it matches
 * the file. fileToServer opens both sources and refuses a server database that already has tables.
 * It then runs the server schema statements and, table by table, reads every row from the file in
 * id order, writes the rows in batched multi-row inserts and moves the id sequence past them. The
 * helper figures gives one text per table on each side, and the texts must match before commit.
 * Any failure returns early, before the transaction is committed.
 */
#include "transfer.h"

#include "connection.h"
#include "dataset.h"
#include "engine.h"
#include "schema.h"

namespace Transfer {
namespace {

// Rows per insert statement: fewer round trips to the server.
constexpr int Batch = 200;

// Each table's row count and the sums of its amount columns, as one text
// per table (equal texts: the same figures).
std::optional<QHash<QString, QString>> figures(Connection &c)
{
    // Keyed by table name, so the caller can compare the two sides table by table.
    QHash<QString, QString> out;
    for (const Schema::Table &t : Schema::tables()) {
        QStringList parts{QStringLiteral("count(*) as n")};
        QStringList numbers;
        for (const Schema::Field &f : t.fields)
            if (f.kind == Schema::Kind::Number) {
                // coalesce makes an empty table's sum 0 instead of null, so an empty table gives
                // the same text on both sides.
                parts << QStringLiteral("coalesce(sum(%1), 0) as %1").arg(f.name);
                numbers << f.name;
            }
        Dataset q(c, QString());
        if (!q.setStatement(QStringLiteral("select %1 from %2").arg(parts.join(QStringLiteral(", ")), t.name), {},
                            numbers)
            || !q.open())
            return std::nullopt;
        QStringList values;
        // The values are joined in select order: the count first, then each amount sum. For
        // example, 3 rows with sums 12 and 0 give a text like "3|12|0".
        for (int i = 0; i < q.columns().size(); ++i)
            values << q.valueAt(0, i).toText();
        out.insert(t.name, values.join(u'|'));
    }
    return out;
}

} // namespace

Result fileToServer(const QString &file, const QString &server)
{
    Result r;
    auto fail = [&](const QString &text) {
        r.ok = false;
        r.error = text;
        return r;
    };
    // Only the file-to-server direction is allowed: `file` must not be a server source and
    // `server` must be one.
    if (Connection::isServerSource(file) || !Connection::isServerSource(server))
        return fail(QStringLiteral("只能把数据文件迁移到数据库服务器"));
    Connection from(file);
    if (!from.open())
        return fail(from.errorText());
    // The server's database is taken as it is (not made a new shop's).
    Connection to(server);
    to.setUpgradeOnOpen(false);
    if (!to.open())
        return fail(to.errorText());
    // A negative count is an error (the ternary below reports the connection's text); sjbb is
    // checked on its own as well.
    const int tables = to.tableCount();
    if (tables != 0 || to.hasTable(QStringLiteral("sjbb")))
        return fail(tables < 0 ? to.errorText() : QStringLiteral("服务器上的数据库已有数据，不能迁移到这里"));
    {
        // The tables and every row, whole or not at all.
        Transaction tx(to);
        if (!tx.isActive())
            return fail(to.errorText());
        // The schema statements run before any insert, inside the same transaction.
        for (const QString &statement : Engines::serverSchema())
            if (!to.exec(statement))
                return fail(to.errorText());
        for (const Schema::Table &t : Schema::tables()) {
            QStringList columns{QStringLiteral("id")};
            for (const Schema::Field &f : t.fields)
                columns << f.name;
            Dataset q(from, QString());
            // The id is read as column 0 and written back, so the copied rows keep their ids.
            if (!q.setStatement(QStringLiteral("select %1 from %2 order by id").arg(columns.join(u','), t.name))
                || !q.open())
                return fail(q.lastError());
            const int count = q.recordCount();
            // With 450 rows the batches start at 0, 200 and 400 and hold 200, 200 and 50 rows.
            for (int start = 0; start < count; start += Batch) {
                const int n = std::min(Batch, count - start);
                QStringList rows;
                Bindings b;
                for (int row = 0; row < n; ++row) {
                    QStringList params;
                    for (int col = 0; col < columns.size(); ++col) {
                        // Each value gets its own name, :p<row>_<column> within the batch; for
                        // example :p1_2 is the batch's second row, third column. b is rebuilt for
                        // each batch.
                        params << QStringLiteral(":p%1_%2").arg(row).arg(col);
                        b.emplace_back(params.back(), q.valueAt(start + row, col));
                    }
                    rows << u'(' + params.join(u',') + u')';
                }
                if (!to.exec(QStringLiteral("insert into %1 (%2) values %3")
                                 .arg(t.name, columns.join(u','), rows.join(u',')),
                             b))
                    return fail(to.errorText());
            }
            // New rows go on after the copied ones.
            if (!to.scalar(QStringLiteral("select setval(pg_get_serial_sequence('%1', 'id'), "
                                          "coalesce(max(id), 0) + 1, false) from %1")
                               .arg(t.name)))
                return fail(to.errorText());
            r.rows.insert(t.name, count);
        }
        // Both sides are counted while the transaction is still open, so the server side sees the
        // rows it has just inserted.
        const auto before = figures(from);
        const auto after = figures(to);
        if (!before || !after)
            return fail(before ? to.errorText() : from.errorText());
        // Every table of the file is checked. A missing table on the server gives an empty value,
        // so it fails too.
        for (auto it = before->cbegin(); it != before->cend(); ++it)
            if (after->value(it.key()) != it.value())
                return fail(QStringLiteral("迁移后表 %1 的行数或金额合计与数据文件不符，服务器上的数据已撤销").arg(it.key()));
        if (!tx.commit())
            return fail(to.errorText());
    }
    r.ok = true;
    return r;
}

} // namespace Transfer
