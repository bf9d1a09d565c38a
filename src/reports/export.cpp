#include "export.h"

#include "core/clock.h"
#include "widgets/listwindow.h"
#include "widgets/msg.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>
#include <xlsxwriter.h>

namespace GridExport {
namespace {

QString &folderOverride()
{
    static QString path;
    return path;
}

Opener &openerOverride()
{
    static Opener opener;
    return opener;
}

// A window caption as part of a file name.
QString fileStem(const QString &windowName)
{
    QString stem = windowName.trimmed();
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : stem)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = u'_';
    return stem.isEmpty() ? QStringLiteral("导出") : stem;
}

} // namespace

QList<Column> visibleColumns(const QAbstractItemModel &model, const QTableView &view)
{
    QList<Column> out;
    for (int c = 0; c < model.columnCount(); ++c)
        if (!view.isColumnHidden(c))
            out.append({c, model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), c});
    return out;
}

bool writeXlsx(const QString &path, const QAbstractItemModel &model, const QList<Column> &columns)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *text = workbook_add_format(book);
    bool ok = sheet && text;
    if (ok)
        format_set_num_format_index(text, 49); // the built-in text format "@"
    auto put = [&](int row, int col, const QString &value) {
        if (ok)
            ok = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), value.toUtf8().constData(), text)
                 == LXW_NO_ERROR;
    };
    for (const Column &c : columns) {
        if (ok)
            ok = worksheet_set_column(sheet, lxw_col_t(c.position), lxw_col_t(c.position), LXW_DEF_COL_WIDTH, text)
                 == LXW_NO_ERROR;
        put(0, c.position, c.title);
    }
    for (int r = 0; ok && r < model.rowCount(); ++r)
        for (const Column &c : columns)
            put(r + 1, c.position, model.data(model.index(r, c.modelColumn), Qt::DisplayRole).toString().trimmed());
    // The workbook is written by closing it, also after a failure so that
    // nothing leaks.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    if (!ok || !closed) {
        QFile::remove(path);
        return false;
    }
    return true;
}

QString exportGrid(QWidget *parent, const QAbstractItemModel &model, const QTableView &view,
                   const QString &windowName)
{
    return exportGrid(parent, model, visibleColumns(model, view), windowName);
}

QString exportGrid(QWidget *parent, const QTableView &grid, const QString &windowName)
{
    if (!grid.model()) {
        Msg::info(parent, QStringLiteral("数据导出失败！"));
        return {};
    }
    return exportGrid(parent, *grid.model(), grid, windowName);
}

QString exportList(ListWindow &list)
{
    if (!list.requireOpen())
        return {};
    return exportGrid(&list, *list.grid(), list.windowTitle());
}

QString exportGrid(QWidget *parent, const QAbstractItemModel &model, const QList<Column> &columns,
                   const QString &windowName)
{
    const QString dir = folder();
    const QString stem = fileStem(windowName) + u'_' + Clock::now().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString path = QDir(dir).filePath(stem + QStringLiteral(".xlsx"));
    for (int n = 2; QFile::exists(path); ++n)
        path = QDir(dir).filePath(stem + QStringLiteral("_%1.xlsx").arg(n));
    if (!QDir().mkpath(dir) || !writeXlsx(path, model, columns)) {
        Msg::info(parent, QStringLiteral("数据导出失败！"));
        return {};
    }
    if (!openFile(path))
        Msg::warn(parent, QStringLiteral("电脑没有安装Microsoft Excel，不可导出！"));
    return path;
}

QString folder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

void setFolder(const QString &path)
{
    folderOverride() = path;
}

bool openFile(const QString &path)
{
    if (openerOverride())
        return openerOverride()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setOpener(Opener opener)
{
    openerOverride() = std::move(opener);
}

} // namespace GridExport
