#pragma once

#include <QHash>
#include <QSize>
#include <QString>

class Connection;

// What each operator left of a window's layout, kept in the database (table
// `ckbj`): the window's size and the widths of the grid columns dragged. A
// window is known by its objectName, an operator by name. Reads that fail
// give nothing (the window opens at its own size); writes that fail are
// dropped, the layout is a comfort, never data.
namespace LayoutStore {

QSize windowSize(Connection &c, const QString &op, const QString &window);
bool saveWindowSize(Connection &c, const QString &op, const QString &window, const QSize &size);

// Field (lower case) -> width in pixels.
QHash<QString, int> columnWidths(Connection &c, const QString &op, const QString &window);
bool saveColumnWidths(Connection &c, const QString &op, const QString &window, const QHash<QString, int> &widths);

} // namespace LayoutStore
