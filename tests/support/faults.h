#pragma once

#include "db/connection.h"
#include "db/schema.h"

#include <QStringList>

namespace TestSupport {

// Makes every read of `table` fail at run time ("integer overflow") while
// inserts still land: the table becomes `<table>_real` behind a view of the
// old name that writes through. Shows what a window does when a check query
// fails but the write would succeed. False when the schema change fails.
inline bool breakReads(Connection &c, const QString &table)
{
    const Schema::Table *t = Schema::table(table);
    if (!t)
        return false;
    QStringList columns, values;
    for (const Schema::Field &f : t->fields) {
        if (f.name == QLatin1String("id"))
            continue;
        columns << f.name;
        values << QStringLiteral("new.") + f.name;
    }
    const QString real = table + QStringLiteral("_real");
    return c.exec(QStringLiteral("alter table %1 rename to %2").arg(table, real))
           && c.exec(QStringLiteral("create view %1 as select * from %2 where abs(-9223372036854775807 - 1) > 0")
                         .arg(table, real))
           && c.exec(QStringLiteral("create trigger %1_write instead of insert on %1 begin insert into %2 (%3) values (%4); end")
                         .arg(table, real, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
}

} // namespace TestSupport
