#pragma once

#include "sales/salesqueries.h"
#include "widgets/listwindow.h"

class TFllxsd1;

// "会员消费单": the consumption bill headers by condition with their totals;
// a bill is looked at in the browse window, deleted, or taken back ("反审")
// into a held bill. Opens on today's bills.
class TFxsgl1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFxsgl1(QWidget *parent = nullptr);

    // Shows the bills of a filter with their sums in panels 2 and 3.
    void showBills(const SalesQueries::BillFilter &f, bool byNumber = false);

    void lookAtBill(); // SB55, double click
    void deleteBill(); // SB66, pop-up "删除"
    void query();      // SB77
    void print();      // SB88
    void exportGrid(); // SB99
    void unaudit();    // SB44, pop-up "反审核"

    // The browse window opened from this list, while it is open.
    TFllxsd1 *browseWindow() const;

private:
    // Panels 2 and 3 from the rows shown.
    void recount();
    // After the bill under the cursor changed or went.
    void afterChange(qint64 id);
};
