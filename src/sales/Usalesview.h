#pragma once

#include "core/money.h"
#include "sales/salesqueries.h"

#include <QList>

class Dataset;

// What the consumption record windows share: running a statement on a query
// and the sums of a statement or of the rows shown.
namespace SalesView {

// Sets the statement on the query and opens it, its grids frozen meanwhile.
// False when it failed to open (the grids report it).
bool show(Dataset &q, const SalesQueries::Statement &s);
// The sums a statement returns in its one row, by column name, run on a
// statement of its own; zeros when it fails.
QList<Money> sums(const SalesQueries::Statement &s, const QStringList &columns);
// The sums of number fields over the rows the query holds.
QList<Money> totals(const Dataset &q, const QStringList &fields);

} // namespace SalesView
