#pragma once

// What a list's 导出 writes, read back: the export goes into a temporary
// folder, the desktop's opener is replaced, and the cells of the written
// sheet are returned. Include only in tests that link the reports library.

#include "reports/export.h"
#include "reports/import.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace TestSupport {

// Runs `doExport` and returns the texts of every cell written, by rows; a
// failed export or an unreadable file is a test failure.
inline QStringList exportedCells(const std::function<void()> &doExport)
{
    QTemporaryDir out;
    GridExport::setFolder(out.path());
    QString opened;
    GridExport::setOpener([&](const QString &path) {
        // The file; its folder is opened only when the operator asks.
        if (opened.isEmpty())
            opened = path;
        return true;
    });
    doExport();
    GridExport::setOpener({});
    GridExport::setFolder({});
    QString error;
    const auto sheet = BatchImport::readSheet(opened, &error);
    EXPECT_TRUE(sheet) << "nothing readable exported: " << opened.toStdString() << " " << error.toStdString();
    QStringList cells;
    if (sheet)
        for (const auto &row : sheet->rows())
            for (const auto &cell : row.cells)
                cells << cell.second.text;
    return cells;
}

} // namespace TestSupport
