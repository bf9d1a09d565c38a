/*
 * Helpers the list windows apply to a Dataset: rerunning a statement with the grids frozen,
 * summing a money column over the loaded rows, refreshing only an open query, widening a simple
 * select so that rows picked by id show too, and formatting dates for storage.
 */
#include "listquery.h"

#include "db/dataset.h"

#include <QDate>
#include <QRegularExpression>

namespace ListQuery {

bool run(Dataset &q, const QStringList &lines, const Bindings &bindings)
{
    // Thaw follows whether or not setStatement or open failed, so the grids are never left frozen.
    q.freeze();
    q.close();
    const bool ok = q.setStatement(lines, bindings) && q.open();
    q.thaw();
    return ok;
}

Money sumShown(const Dataset &q, const QString &field)
{
    Money total;
    if (!q.isOpen())
        return total;
    const int col = q.columnIndex(field);
    if (col < 0)
        return total;
    for (int r = 0; r < q.recordCount(); ++r)
        total += q.valueAt(r, col).toMoney();
    return total;
}

void refreshIfOpen(Dataset &q)
{
    if (q.isOpen())
        q.refresh();
}

QString withIds(const QString &sql, Bindings &bindings, const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return sql;
    const auto ci = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression other(QStringLiteral("\\b(join|group\\s+by|union|having)\\b|\\(\\s*select\\b"), ci);
    static const QRegularExpression from(QStringLiteral("^\\s*select\\s.+?\\sfrom\\s+\\w+\\s*"),
                                         ci | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"), ci);
    static const QRegularExpression order(QStringLiteral("\\border\\s+by\\b"), ci);
    // A join, grouping, union, having or subquery gives up with an empty text before the bindings
    // are touched.
    if (other.match(sql).hasMatch())
        return {};
    const QRegularExpressionMatch head = from.match(sql);
    if (!head.hasMatch())
        return {};
    // The last "order by" is the tail kept after the new condition: "select * from t where a = 1
    // order by d" with ids {5, 7} gives "select * from t where (a = 1) or id in (:shown_row0,
    // :shown_row1)", a newline, then "order by d".
    const qsizetype orderAt = sql.lastIndexOf(order);
    const qsizetype end = orderAt >= 0 ? orderAt : sql.size();
    const QString rest = sql.mid(head.capturedEnd(), end - head.capturedEnd()).trimmed();
    if (rest.isEmpty())
        return sql; // every row is shown already
    const QRegularExpressionMatch w = where.match(rest);
    // Text between the table name and the order that is not led by where (an alias, for one)
    // cannot be widened.
    if (!w.hasMatch() || w.capturedStart() != 0)
        return {};
    const QString conditions = rest.mid(w.capturedEnd()).trimmed();
    QStringList names;
    for (qint64 id : ids) {
        QString name = QStringLiteral(":shown_row%1").arg(names.size());
        bindings.emplace_back(name, SqlValue(id));
        names << name;
    }
    QString out = sql.left(head.capturedEnd()) + QStringLiteral("where (") + conditions + QStringLiteral(") or id in (")
                  + names.join(QStringLiteral(", ")) + u')';
    if (orderAt >= 0)
        out += u'\n' + sql.mid(orderAt);
    return out;
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace ListQuery
