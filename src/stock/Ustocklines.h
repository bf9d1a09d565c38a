#pragma once

#include "stock/stockqueries.h"
#include "widgets/listwindow.h"

// The list of purchase lines (TFcgfx1) or stock movements (TFrkfx1): today's
// lines on opening, a query dialog, un-audit, add, edit of un-audited lines,
// delete, print and export; the totals of quantity and amount in panels 2
// and 4.
class StockLinesWindow : public ListWindow
{
    Q_OBJECT
public:
    enum class Kind { Purchase, Movement };

    StockLinesWindow(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }

    // Shows the lines of a filter with their sums.
    void showLines(const StockQueries::LineFilter &f);
    // Shows a statement with the sums of another (the statistics' details).
    void showStatement(const StockQueries::Statement &sums, const StockQueries::Statement &rows);

    void unaudit();    // SB33
    void addLines();   // SB44
    void editLine();   // SB55, double click
    void deleteLine(); // SB66
    void query();      // SB77
    void print();      // SB88
    void exportGrid(); // SB99

    // Panels 2 and 4 from the rows shown.
    void recount();

private:
    void afterSave(qint64 id);
    Kind m_kind;
    StockQueries::Statement m_sums; // the totals of the current query
};
