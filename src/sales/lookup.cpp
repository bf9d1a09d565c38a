#include "lookup.h"

#include "db/dataset.h"

namespace Lookup {
namespace {

bool byKey(Dataset &q, const QString &sql, const QString &name, const QString &value)
{
    q.setStatement(sql, {{name, value}});
    return q.open() && q.recordCount() == 1;
}

} // namespace

bool member(Dataset &kh, const QString &cardNumber)
{
    static const QString sql = QStringLiteral("SELECT * FROM kh\nwhere bm=:bm");
    static const QString name = QStringLiteral(":bm");
    return byKey(kh, sql, name, cardNumber);
}

bool goods(Dataset &sp, const QString &code)
{
    static const QString sql = QStringLiteral("SELECT * FROM sp\nwhere txm=:txm");
    static const QString name = QStringLiteral(":txm");
    return byKey(sp, sql, name, code);
}

} // namespace Lookup
