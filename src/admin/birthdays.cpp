/*
 * Builds the patterns that match a yyyymmdd birth date by its suffix, using LIKE '%mmdd'.
 * monthDays adds 0229 on 28 February of a non-leap year, so members born on a leap day are still
 * reminded. dayStatement with dayBindings lists one day, and anyWithin counts all five days in a
 * single query.
 */
#include "birthdays.h"

#include "db/connection.h"

namespace Birthdays {

QString monthDay(const QDate &today, int k)
{
    return today.addDays(k).toString(QStringLiteral("MMdd"));
}

QStringList monthDays(const QDate &today, int k)
{
    const QDate day = today.addDays(k);
    QStringList out{monthDay(today, k)};
    // 2023-02-28 gives "0228" and "0229"; 2024-02-28 gives only "0228", because 29 February
    // follows it.
    if (day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year()))
        out << QStringLiteral("0229");
    return out;
}

QString dayStatement()
{
    return QStringLiteral("SELECT * FROM kh where (csrq like :md or csrq like :md2) order by id");
}

Bindings dayBindings(const QDate &today, int k)
{
    const QStringList days = monthDays(today, k);
    // When a day has one pattern, first and last are the same, so :md2 repeats :md.
    return {{QStringLiteral(":md"), u'%' + days.first()}, {QStringLiteral(":md2"), u'%' + days.last()}};
}

bool anyWithin(Connection &c, const QDate &today)
{
    QStringList conditions;
    Bindings bindings;
    for (int k = 0; k < Days; ++k) {
        for (const QString &md : monthDays(today, k)) {
            // Names are numbered by the bindings so far, :d0, :d1 and on: five names for five
            // days, or six when 0229 is added.
            const QString name = QStringLiteral(":d%1").arg(bindings.size());
            conditions << QStringLiteral("csrq like ") + name;
            bindings.push_back({name, u'%' + md});
        }
    }
    const auto n = c.scalar(QStringLiteral("select count(*) from kh where ") + conditions.join(QStringLiteral(" or ")),
                            bindings);
    // A query that fails yields no value and counts as no birthdays.
    return n && n->toInteger() > 0;
}

} // namespace Birthdays
