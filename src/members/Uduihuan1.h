#pragma once

#include "widgets/listwindow.h"

// The exchange list "积分兑换赠品": today's exchanges of points for gifts,
// with un-audit, add, edit, delete, query, print and export.
class TFduihuan1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFduihuan1(QWidget *parent = nullptr);

    // Today's rows with their totals.
    void openToday();
    // Panels 2 and 4: the total quantity and points over the rows shown.
    void showTotals();

    void unauditRow(); // SB33, N3
    void addRow();     // SB44
    void editRow();    // SB55, double click
    void deleteRow();  // SB66, N2
    void queryRows();  // SB77
    void printRows();  // SB88
    void exportGrid(); // SB99
};
