#pragma once

#include "widgets/listwindow.h"

// The supplier list "厂商资料": import, add, edit, delete, query, print and
// export of the shop's suppliers.
class TFghs1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFghs1(QWidget *parent = nullptr);

    // The nine columns of the supplier grids (list and picker).
    static QList<GridColumn> columns();
    // Opens the supplier query on every supplier in `id` order.
    static bool openAll();

    void importSuppliers(); // SB33
    void addSupplier();     // SB44
    void editSupplier();    // SB55, double click
    void deleteSupplier();  // SB66, pop-up menu
    void querySuppliers();  // SB77
    void printSuppliers();  // SB88
    void exportGrid();      // SB99
};
