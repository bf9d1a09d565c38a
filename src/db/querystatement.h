#pragma once

#include "sqlvalue.h"

#include <QStringList>

// A statement of a query file as the windows' datasets take it: its lines
// (joined with line breaks), the values bound to it, and the columns to read
// as amounts that no table declares (sums under names of their own).
struct QueryStatement
{
    QStringList lines;
    Bindings bindings;
    QStringList numberColumns;
    QString sql() const { return lines.join(u'\n'); }

    // Every row of `table` dated `date` (its `rq`), in the order entered.
    static QueryStatement ofDay(const QString &table, const QString &date)
    {
        return {{QStringLiteral("SELECT * FROM ") + table, QStringLiteral("where rq = :rq"), QStringLiteral("order by id")},
                {{QStringLiteral(":rq"), date}},
                {}};
    }
    // The date range "and rq >= :rq1 and rq <= :rq2" when it is ticked.
    void addDates(bool ticked, const QString &from, const QString &to)
    {
        if (!ticked)
            return;
        lines << QStringLiteral("and rq >= :rq1 and rq <= :rq2");
        bindings.emplace_back(QStringLiteral(":rq1"), from);
        bindings.emplace_back(QStringLiteral(":rq2"), to);
    }
};
