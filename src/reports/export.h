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
// documents folder and opens it. Messages: "数据导出失败！" when writing fails,
// "电脑没有安装Microsoft Excel，不可导出！" when nothing opens it (the file
// stays). Returns the file written, or an empty text.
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

// Opens a file with the desktop's program for it; false when none opens it.
bool openFile(const QString &path);
// Test seam for openFile; an empty function restores the desktop.
using Opener = std::function<bool(const QString &path)>;
void setOpener(Opener opener);

} // namespace GridExport
