#pragma once

#include "stock/stockqueries.h"
#include "widgets/listwindow.h"

class QLineEdit;

// "采购统计表": purchase lines summed per goods, over all or per supplier or
// per handler, for the conditions of the statistics dialog; "明细" opens the
// purchase records on the lines behind a result row.
class TFcgtj1 : public ListWindow
{
    Q_OBJECT
public:
    using Group = StockQueries::Details::Group;

    explicit TFcgtj1(QWidget *parent = nullptr);

    // The grouping of the result: the group column hidden, or shown titled
    // "厂商" or "经办人"; the result closed and the totals "0".
    void setGroup(Group group);
    Group group() const { return m_group; }
    // Runs the statistics on the statistics query; the totals from its rows.
    // Runs the statistics; false (the failure reported) when they cannot be read.
    bool run(const StockQueries::Statistics &s);

    void statistics(); // SB66
    void details();    // SB77, double click
    void print();      // SB88
    void exportGrid(); // SB99

    QLineEdit *rq1;
    QLineEdit *rq2;

private:
    bool requireResult();
    Group m_group = Group::None;
};
