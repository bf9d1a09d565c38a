#pragma once

#include "widgets/listwindow.h"

// The employee list "员工资料": every employee of the shop, with add, edit,
// delete and export.
class TFyg1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFyg1(QWidget *parent = nullptr);

    // The nine columns of the employee grids (list and picker).
    static QList<GridColumn> columns();
    // Opens the employee query on every employee in `id` order.
    static bool openAll();

    void addEmployee();    // SB66
    void editEmployee();   // SB77, double click
    void deleteEmployee(); // SB88, pop-up menu
    void exportGrid();     // SB99
};
