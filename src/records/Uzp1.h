#pragma once

#include "widgets/listwindow.h"

#include "db/sqlvalue.h"

// The gift list "赠品资料": the gifts members exchange their points for, with
// their stock, and the totals of quantity and value in the status bar.
class TFzp1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFzp1(QWidget *parent = nullptr);
    ~TFzp1() override;

    // The open gift list, or nullptr.
    static TFzp1 *instance();

    // Runs the gift query with the conditions (lines after "FROM zp", with
    // their bound values): first the sums of quantity and value into panels
    // 2 and 4 of the open gift list, then the rows in `id` order.
    static bool query(const QStringList &conditions = {}, const Bindings &bindings = {});
    // Panels 2 and 4 as the sums of `sl` and `je` over the rows the gift query
    // holds now.
    void showTotals();

    void importGifts(); // SB33
    void addGift();     // SB44
    void editGift();    // SB55, double click
    void deleteGift();  // SB66, N2
    void queryGifts();  // SB77
    void printGifts();  // SB88
    void exportGrid();  // SB99

protected:
    // While the gift list exists, a wheel turn over any grid of the program
    // moves that grid's current row by one, as the Up and Down keys do.
    bool eventFilter(QObject *watched, QEvent *event) override;
};
