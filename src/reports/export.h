#pragma once

#include <QList>
#include <QString>
#include <functional>

class ListWindow;
class QAbstractItemModel;
class QTableView;
class QWidget;

// Grid export: what a list window's grid shows goes into a new spreadsheet
// file in the user's documents folder, which is then opened in the desktop's
// spreadsheet program.
namespace GridExport {

// One grid column: its position in the grid (0-based; the spreadsheet column
// is position + 1), its title and the model column holding its values.
struct Column
{
    int position;
    QString title;
    int modelColumn;
};

// The visible columns of a grid, titles from the model's horizontal header.
QList<Column> visibleColumns(const QAbstractItemModel &model, const QTableView &view);

// Writes an .xlsx file: row 1 the titles, then one row per model row, every
// value trimmed into a text-formatted cell at its column's position. Returns
// false when the file cannot be written.
bool writeXlsx(const QString &path, const QAbstractItemModel &model, const QList<Column> &columns);

// The export of a list window's grid: writes "<window>_<time>.xlsx" into the
// documents folder and opens it. Messages: "数据导出失败！" when writing fails;
// else where the file went ("已导出到：…"), that nothing could open it when
// so, and the offer to open its folder (tellWhere). Returns the file written,
// or an empty text.
QString exportGrid(QWidget *parent, const QAbstractItemModel &model, const QTableView &view,
                   const QString &windowName);
QString exportGrid(QWidget *parent, const QAbstractItemModel &model, const QList<Column> &columns,
                   const QString &windowName);
// The grid's own model (a list window's DataGrid).
QString exportGrid(QWidget *parent, const QTableView &grid, const QString &windowName);
// A list window's "导出": refused with "数据表未打开，请先查询！" while its query
// is closed, else its grid under the window's caption.
QString exportList(ListWindow &list);

// The folder exports go to: the user's documents folder unless a test set
// another one (an empty text restores it).
QString folder();
void setFolder(const QString &path);

// After an export: says where `path` went and whether it `opened`, and opens
// its folder when the operator answers Yes.
void tellWhere(QWidget *parent, const QString &path, bool opened);

// Opens a file (or a folder) with the desktop's program for it; false when
// none opens it.
bool openFile(const QString &path);
// Test seam for openFile; an empty function restores the desktop.
using Opener = std::function<bool(const QString &path)>;
void setOpener(Opener opener);

} // namespace GridExport
