#pragma once

#include "sales/salesqueries.h"
#include "widgets/listwindow.h"

class QLineEdit;

// "销售统计表": the posted lines summed per goods item, over all or per
// member or employee, for the conditions of the statistics dialog; "明细"
// opens the consumption detail on the lines behind a result row. Cost and
// profit only for the built-in administrator.
class TFxstj1 : public ListWindow
{
    Q_OBJECT
public:
    using Group = SalesQueries::Group;

    explicit TFxstj1(QWidget *parent = nullptr);

    // The grouping of the result: the group column hidden, or shown titled
    // "会员卡号" or "经办人"; the result closed and the totals emptied.
    void setGroup(Group group);
    Group group() const { return m_group; }
    // Runs the statistics on the statistics query; the totals from its rows.
    // Runs the statistics; false (the failure reported) when they cannot be read.
    bool run(const SalesQueries::Statistics &s);

    void statistics(); // SB66
    void details();    // SB77, double click
    void print();      // SB88
    void exportGrid(); // SB99

    // The date range of the last statistics ("" when none was set).
    QLineEdit *rq1;
    QLineEdit *rq2;

private:
    bool requireResult();
    void emptyTotals();
    Group m_group = Group::None;
};
