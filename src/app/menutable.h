#pragma once

#include <QString>
#include <functional>
#include <vector>

class TFmain1;

// One item of the main window's menu. The main window builds its menu bar,
// gates it and wires its toolbar from the rows of this table, in table order.
struct MenuRow
{
    QString name;    // objectName of the QAction (or QMenu): "N201"
    QString caption; // "商品"
    QString parent;  // the menu it sits in ("N2"); empty: the menu bar itself
    QString group;   // the permission group (`quanxian`.`qx`) that enables it; empty: never gated
    // What choosing the item does. An item without an action belongs to a
    // window that is not part of the program yet: it is not shown.
    std::function<void(TFmain1 &)> action;
};

namespace MenuTable {

// Every menu and item, menus before their items.
std::vector<MenuRow> &rows();
const MenuRow *row(const QString &name);

// Gives an item of the table its action; false when there is no such item.
// A folder that keeps its menu wiring in its own file calls this before the
// main window is created.
bool setAction(const QString &name, std::function<void(TFmain1 &)> action);

// The five permission groups that enable menu items, in the order they are
// read at the first showing of the main window.
const std::vector<QString> &menuGroups();

} // namespace MenuTable
