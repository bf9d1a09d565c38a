#pragma once

#include "widgets/listwindow.h"

// "其他收支": the shop's other income and expenses, today's on opening, with
// the income, expense and balance totals of the rows shown.
class TFszfx1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFszfx1(QWidget *parent = nullptr);

    void openToday();
    // Panels 2, 3, 4: income, expense, income less expense of the rows shown.
    void showTotals();

    void addRow();     // SB44
    void editRow();    // SB55, double click
    void deleteRow();  // SB66, pop-up menu
    void queryRows();  // SB77
    void printRows();  // SB88
    void exportGrid(); // SB99
};
