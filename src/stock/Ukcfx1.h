#pragma once

#include "widgets/listwindow.h"

class CategoryTree;
class QMenu;

// The stock list "库存明细表": the stock of every goods row, by category or
// by query, with replenishment, zeroing, unit conversion, two printed lists,
// export and the goods picture.
class TFkcfx1 : public ListWindow
{
    Q_OBJECT
public:
    // What the operator of the session may do here.
    struct Settings
    {
        QString operatorName;
        bool mayReset = false;   // "归零"
        bool showPrices = false; // "显示价格"
    };

    explicit TFkcfx1(const Settings &settings, QWidget *parent = nullptr);

    const Settings &settings() const { return m_settings; }

    // Every goods row with the totals (the value hidden with the prices).
    void showAll();
    // The rows of a category ("" for all), totals summed from them.
    void showCategory(const QString &category);
    // Panels 2 and 4 from the rows shown.
    void recount();

    void replenish();    // SB44, double click
    void zero();         // SB55
    void convert();      // SB66
    void query();        // SB77
    void printPlain();   // 1、不带库存价打印
    void printPrices();  // 2、带库存价打印
    void exportGrid();   // SB99
    void showPicture();  // SBpic

    CategoryTree *TreeView1;
    QMenu *printMenu;

private:
    Settings m_settings;
};
