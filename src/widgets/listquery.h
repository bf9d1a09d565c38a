#pragma once

#include "core/money.h"
#include "db/sqlvalue.h"

#include <QStringList>

class Dataset;
class QDate;

// What the list windows do with their query.
namespace ListQuery {

// Gives the query a new statement and opens it, with its grids frozen.
bool run(Dataset &q, const QStringList &lines, const Bindings &bindings = {});
// The sum of a number field over the rows shown (0 when closed).
Money sumShown(const Dataset &q, const QString &field);
// Runs an open query again (staying near its row), so that a list follows
// what a posting changed; a closed one is left closed.
void refreshIfOpen(Dataset &q);
// The statement `sql` ("select ... from <table> [where ...] [order by ...]")
// widened to the rows of `ids` as well: "where (<conditions>) or id in
// (...)", their bindings added to `bindings`. Empty, with `bindings` as it
// was, for a statement of another shape (a join, a grouping, a union); the
// statement itself when it has no conditions (it shows every row).
QString withIds(const QString &sql, Bindings &bindings, const QList<qint64> &ids);
// A date as stored: "yyyy-MM-dd".
QString dateText(const QDate &date);

} // namespace ListQuery
