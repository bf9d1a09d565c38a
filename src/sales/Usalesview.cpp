/*
 * Helpers shared by the consumption record windows. show swaps a query's statement while its grids
 * are frozen. sums runs a statement on a temporary Dataset and reads its first row. totals adds
 * columns up over the rows a query already holds.
 */
#include "Usalesview.h"

#include "db/datamodule.h"

namespace SalesView {

bool show(Dataset &q, const SalesQueries::Statement &s)
{
    // The freeze, close and thaw bracket the whole swap, and thaw runs even when the open fails,
    // so the grids see a single change.
    q.freeze();
    q.close();
    // Because of the short-circuit, the open is not attempted when setStatement fails.
    const bool ok = q.setStatement(s.lines, s.bindings, s.numberColumns) && q.open();
    q.thaw();
    return ok;
}

QList<Money> sums(const SalesQueries::Statement &s, const QStringList &columns)
{
    // The result holds one default (zero) Money per requested column and is returned as-is on any
    // failure or empty result.
    QList<Money> out(columns.size());
    // This temporary dataset is destroyed on return; the money reads below take the row it stands
    // on after opening.
    Dataset q(DM1->ADOC1, QString());
    if (!q.setStatement(s.lines, s.bindings, s.numberColumns) || !q.open() || q.isEmpty())
        return out;
    for (int i = 0; i < columns.size(); ++i)
        out[i] = q.money(columns[i]);
    return out;
}

QList<Money> totals(const Dataset &q, const QStringList &fields)
{
    QList<Money> out(fields.size());
    if (!q.isOpen())
        return out;
    for (int i = 0; i < fields.size(); ++i) {
        const int col = q.columnIndex(fields[i]);
        // A column that is not in the query leaves its sum at zero instead of failing the whole
        // call.
        if (col < 0)
            continue;
        for (int r = 0; r < q.recordCount(); ++r)
            out[i] += q.valueAt(r, col).toMoney();
    }
    return out;
}

} // namespace SalesView
