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
// A date as stored: "yyyy-MM-dd".
QString dateText(const QDate &date);

} // namespace ListQuery
