#include "birthdays.h"

#include "db/connection.h"

namespace Birthdays {

QString monthDay(const QDate &today, int k)
{
    return today.addDays(k).toString(QStringLiteral("MMdd"));
}

QString dayStatement()
{
    return QStringLiteral("SELECT * FROM kh where csrq like :md order by id");
}

QString dayPattern(const QDate &today, int k)
{
    return u'%' + monthDay(today, k);
}

bool anyWithin(Connection &c, const QDate &today)
{
    QStringList conditions;
    Bindings bindings;
    for (int k = 0; k < Days; ++k) {
        conditions << QStringLiteral("csrq like :d%1").arg(k);
        bindings.push_back({QStringLiteral(":d%1").arg(k), dayPattern(today, k)});
    }
    const auto n = c.scalar(QStringLiteral("select count(*) from kh where ") + conditions.join(QStringLiteral(" or ")),
                            bindings);
    return n && n->toInteger() > 0;
}

} // namespace Birthdays
