/*
 * Exports a table view's visible data to a new .xlsx file. visibleColumns picks the columns that
 * are not hidden. exportGrid builds a unique time-stamped name in folder(), writes the file
 * through libxlsxwriter, opens it with openFile, and lets tellWhere report the result and offer to
 * open the folder. Two function-local statics, set by setFolder and setOpener, replace the
 * documents folder and the desktop opener while they are non-empty.
 */
#include "export.h"

#include "core/clock.h"
#include "widgets/listwindow.h"
#include "widgets/msg.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
    // Characters not allowed in file names, and control characters, become "_". For example,
    // "销售/月报" becomes "销售_月报", and a blank caption becomes "导出".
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
    // Position is the model column itself, so hidden columns leave gaps: with columns 0 and 2
    // visible, the values land in spreadsheet columns A and C.
    for (int c = 0; c < model.columnCount(); ++c)
        if (!view.isColumnHidden(c))
            out.append({c, model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), c});
    return out;
}

bool writeXlsx(const QString &path, const QAbstractItemModel &model, const QList<Column> &columns)
{
    const QByteArray file = QFile::encodeName(path);
    // The C library takes the path in the local 8-bit file-name encoding.
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *text = workbook_add_format(book);
    // After the first failure, ok stays false and every later write is skipped.
    bool ok = sheet && text;
    if (ok)
        format_set_num_format_index(text, 49); // the built-in text format "@"
    auto put = [&](int row, int col, const QString &value) {
        if (ok)
            ok = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), value.toUtf8().constData(), text)
                 == LXW_NO_ERROR;
    };
    for (const Column &c : columns) {
        // Formats the whole column as text at the default width, then puts the title in row 0.
        if (ok)
            ok = worksheet_set_column(sheet, lxw_col_t(c.position), lxw_col_t(c.position), LXW_DEF_COL_WIDTH, text)
                 == LXW_NO_ERROR;
        put(0, c.position, c.title);
    }
    // Data rows are written one below the titles.
    for (int r = 0; ok && r < model.rowCount(); ++r)
        for (const Column &c : columns)
            put(r + 1, c.position, model.data(model.index(r, c.modelColumn), Qt::DisplayRole).toString().trimmed());
    // The workbook is written by closing it, also after a failure so that
    // nothing leaks.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    if (!ok || !closed) {
        // A failed or partly written file is removed, so callers see either a complete file or
        // none.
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
    // The name has the form "<caption>_yyyyMMdd_hhmmss.xlsx"; if that file exists, "_2", "_3" and
    // so on are added until the name is free.
    const QString stem = fileStem(windowName) + u'_' + Clock::now().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString path = QDir(dir).filePath(stem + QStringLiteral(".xlsx"));
    for (int n = 2; QFile::exists(path); ++n)
        path = QDir(dir).filePath(stem + QStringLiteral("_%1.xlsx").arg(n));
    // The folder is created before writing; a failure in either step gives the same message and an
    // empty result.
    if (!QDir().mkpath(dir) || !writeXlsx(path, model, columns)) {
        Msg::info(parent, QStringLiteral("数据导出失败！"));
        return {};
    }
    // Whether the file opened decides which message tellWhere shows.
    tellWhere(parent, path, openFile(path));
    return path;
}

void tellWhere(QWidget *parent, const QString &path, bool opened)
{
    const QString where = QStringLiteral("已导出到：") + QDir::toNativeSeparators(path);
    const QString folderQuestion = QStringLiteral("要打开所在的文件夹吗？");
    Msg::Message m;
    if (opened) {
        m = {QStringLiteral("提示"), Msg::Icon::Information, where + QStringLiteral("\n\n") + folderQuestion,
             Msg::Buttons::YesNo};
    } else {
        m = {QStringLiteral("警告"), Msg::Icon::Warning,
             where + QStringLiteral("\n电脑上没有能打开这个文件的表格程序（如 LibreOffice Calc），文件没有打开。\n\n")
                 + folderQuestion,
             Msg::Buttons::YesNo};
    }
    if (Msg::show(parent, m) != Msg::Answer::Yes)
        return;
    const QString dir = QFileInfo(path).absolutePath();
    // The folder is opened through the same opener as the file, including a test opener.
    if (!openFile(dir))
        Msg::warn(parent, QStringLiteral("无法打开文件夹：") + QDir::toNativeSeparators(dir));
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
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // The desktop's opener says only on its console when nothing can open
    // the file: it is run here so that its exit status is seen. One that is
    // still busy after a moment has started a program (a desktop without its
    // own launcher runs the program in the opener's place) and is left to it.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) {
        // The process has no parent and deletes itself when it finishes, or when it fails to
        // start.
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setInputChannelMode(QProcess::ForwardedInputChannel);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                process->deleteLater();
        });
        process->start(xdgOpen, {path});
        // Not started within 3 s counts as not opened. Still running after 2 s counts as opened.
        // Otherwise only a normal exit with code 0 counts as opened.
        if (!process->waitForStarted(3000))
            return false;
        if (!process->waitForFinished(2000))
            return true;
        return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }
#endif
    // Used on other platforms, or when xdg-open cannot be found.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setOpener(Opener opener)
{
    openerOverride() = std::move(opener);
}

} // namespace GridExport
