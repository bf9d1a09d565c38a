#pragma once

#include "widgets/listwindow.h"

class CategoryTree;
class QAction;

// The goods list "商品资料": every goods and service item of the shop with the
// category tree beside it. Goods sold at full price ("不打折") are drawn red.
class TFsp1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFsp1(QWidget *parent = nullptr);

    // The fifteen columns of the goods list.
    static QList<GridColumn> columns();
    // Red text for goods marked "不打折".
    static RowStyleRule noDiscountInRed();
    // Opens the goods query on every goods row in `id` order.
    static bool openAll();
    // Opens the goods query on the rows of one category ("" for all), in the
    // order of the table.
    static bool openCategory(const QString &category);
    // The same on another query of the goods (a picker's own).
    static bool openCategory(Dataset &q, const QString &category);

    CategoryTree *TreeView1;
    QAction *N2; // 删除
    QAction *N3; // 改标记：不打折
    QAction *N4; // 改标记：打折

    void importGoods();    // SB33
    void addGoods();       // SB44
    void editGoods();      // SB55, double click
    void deleteGoods();    // SB66, N2
    void queryGoods();     // SB77
    void printGoods();     // SB88
    void exportGoods();    // SB99
    void showPicture();    // SBpic
    void markNoDiscount(); // N3
    void markDiscount();   // N4

private:
    void treeClicked(const QString &category);
    void refreshTree();
};
