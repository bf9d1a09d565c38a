/*
 * Runs stock statements and sums their results: show reloads a query's statement with its grids
 * frozen, sums reads the zsl and zje columns from a query of its own, and totals adds two columns
 * over the rows already loaded so that setTotals can show them.
 */
#include "Ustockview.h"

#include "db/datamodule.h"
#include "widgets/listwindow.h"

namespace StockView {

namespace {

void setStatement(Dataset &q, const StockQueries::Statement &s)
{
    q.close();
    q.setStatement(s.lines, s.bindings, s.numberColumns);
}

} // namespace

bool show(Dataset &q, const StockQueries::Statement &s)
{
    // thaw follows open whether or not the open succeeded, so a failed statement does not leave
    // the grids frozen.
    q.freeze();
    setStatement(q, s);
    const bool ok = q.open();
    q.thaw();
    return ok;
}

std::pair<Money, Money> sums(const StockQueries::Statement &s)
{
    Dataset q(DM1->ADOC1, QString());
    setStatement(q, s);
    // A failed or empty result gives two default Money values.
    if (!q.open() || q.isEmpty())
        return {Money(), Money()};
    return {q.money(QStringLiteral("zsl")), q.money(QStringLiteral("zje"))};
}

std::pair<Money, Money> totals(const Dataset &q, const QString &quantity, const QString &amount)
{
    Money a, b;
    if (!q.isOpen())
        return {a, b};
    const int qa = q.columnIndex(quantity), qb = q.columnIndex(amount);
    for (int r = 0; r < q.recordCount(); ++r) {
        a += q.valueAt(r, qa).toMoney();
        b += q.valueAt(r, qb).toMoney();
    }
    return {a, b};
}

void setTotals(ListWindow &w, std::pair<Money, Money> t)
{
    w.setPanelMoney(2, t.first);
    w.setPanelMoney(4, t.second);
}

} // namespace StockView
