#pragma once

#include "widgets/listwindow.h"

class DateRange;

// "营业日报": one page an owner reads at closing time. For a date range
// (today when it opens) the figures of the checked-out bills, top-ups and
// withdrawals, receipts and payments, other income and expenses by item, and
// the cash the drawer should hold from them, counting only audited rows.
// A figure opens the list behind it on that range; print and export as every
// list.
class TFyyrb1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFyyrb1(QWidget *parent = nullptr);

    DateRange *range() const { return m_range; }

    void runQuery();   // SB77 "统计"
    void openSource(); // SB55 "明细", double click
    void printRows();  // SB88
    void exportGrid(); // SB99

    // The amount of a figure ("应收金额", or an item of other income) as
    // shown; empty when the figure is not there.
    QString figure(const QString &name) const;

private:
    Dataset *m_figures;
    DateRange *m_range;
    QString m_from, m_to; // the range of the figures shown
};
