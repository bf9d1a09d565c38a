#pragma once

#include "widgets/listwindow.h"

// The top-up list "会员充款": today's top-ups and withdrawals, with un-audit,
// add, edit, delete, query, print and export, and the shop's bonus tiers.
// The status bar shows the amounts paid and the bonuses apart.
class TFczfx1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFczfx1(QWidget *parent = nullptr);

    // Today's rows with their totals.
    void openToday();
    // Panels 2 and 4: the totals paid and given over the rows shown.
    void showTotals();

    void unauditRow(); // SB33, N2
    void addRow();     // SB44
    void editRow();    // SB55, double click
    void deleteRow();  // SB66, N1
    void queryRows();  // SB77
    void printRows();  // SB88
    void exportGrid(); // SB99
    void editTiers();  // zengsong "充值赠送"
    void reprintReceipt(); // N3 "补打小票": the current top-up's receipt again
};
