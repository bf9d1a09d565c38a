#include "listquery.h"

#include "db/dataset.h"

#include <QDate>

namespace ListQuery {

bool run(Dataset &q, const QStringList &lines, const Bindings &bindings)
{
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

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace ListQuery
