#pragma once

#include "sqlvalue.h"

#include <QStringList>
#include <algorithm>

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
    // Adds a condition: "where" before the first, "and" before the others
    // (the statement's first lines are its select, without conditions).
    void where(const QString &condition)
    {
        const bool first = std::none_of(lines.cbegin(), lines.cend(),
                                        [](const QString &l) { return l.startsWith(QStringLiteral("where ")); });
        lines << (first ? QStringLiteral("where ") : QStringLiteral("and ")) + condition;
    }
    // The rows whose `field` contains `text` literally ("%" and "_" included,
    // Latin letters in either case on either engine: the server's dialect
    // words "like" as "ilike"). An empty text matches every row and adds
    // nothing, so that an index can still serve the statement.
    void contains(const QString &field, const QString &text)
    {
        if (text.isEmpty())
            return;
        where(QStringLiteral("%1 like :%2 escape '\\'").arg(field, parameter(field)));
        bindings.emplace_back(QLatin1Char(':') + parameter(field), containsPattern(text));
    }
    void equals(const QString &field, const SqlValue &value)
    {
        where(QStringLiteral("%1 = :%2").arg(field, parameter(field)));
        bindings.emplace_back(QLatin1Char(':') + parameter(field), value);
    }
    // The parameter of a field ("x.hybm" binds ":x_hybm").
    static QString parameter(QString field) { return field.replace(u'.', u'_'); }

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
