#pragma once

#include "sales/salesqueries.h"
#include "widgets/listwindow.h"

// "会员消费明细表": the posted bill lines by condition with their totals of
// quantity, amount, cost and profit; cost and profit only for the built-in
// administrator. Opens on the lines of today's bills.
class TFxsfx1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFxsfx1(QWidget *parent = nullptr);

    // Shows the lines of a filter with their sums.
    void showLines(const SalesQueries::LineFilter &f);
    // Shows the lines of a statement with the sums of another (the
    // statistics' "明细").
    void showStatement(const SalesQueries::Statement &sums, const SalesQueries::Statement &rows);

    void query();      // SB77
    void print();      // SB88
    void exportGrid(); // SB99

    // Whether the operator sees cost and profit.
    static bool showsCost();

private:
    // Panels 2 to 6 from the sums of the current query.
    void showSums();
    SalesQueries::Statement m_sums;
};
