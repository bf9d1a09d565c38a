#pragma once

#include "core/money.h"
#include "stock/stockqueries.h"

class Dataset;
class ListWindow;
class QString;

// What the stock windows share: running a statement on a query, the sums of
// a statement, the totals of the rows shown.
namespace StockView {

// Sets the statement on the query and opens it, the grids frozen meanwhile.
bool show(Dataset &q, const StockQueries::Statement &s);
// The two sums `zsl` and `zje` of a statement, run on a query of its own.
std::pair<Money, Money> sums(const StockQueries::Statement &s);
// The sums of two fields over the rows the query holds.
std::pair<Money, Money> totals(const Dataset &q, const QString &quantity, const QString &amount);
// Panels 2 and 4 of a list.
void setTotals(ListWindow &w, std::pair<Money, Money> t);

} // namespace StockView
