// The .xls reader runs the .xls library in a child process: a file that makes
// the library crash is refused with a reason, the program goes on, and the
// limits of the reader hold across the process boundary.
#include "core/tracelog.h"
#include "reports/import.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString Here = QStringLiteral(QT_TESTCASE_SOURCEDIR);

// A LibreOffice .xls with a few bytes changed by the fuzzer: freexl 1.0.6
// frees a pointer it never set while opening it, which ended the whole
// program before the library was moved into a child process.
const QString Crashing = Here + QStringLiteral("/data/crafted/freexl_crash.xls");

TEST(XlsChild, AFileThatCrashesTheLibraryIsRefusedAndTheProgramGoesOn)
{
    // The program's own crash handling must not take the child's crash for
    // the program's.
    QTemporaryDir folder;
    TraceLog::start(folder.path());
    TraceLog::installCrashHandlers();
    QString error;
    EXPECT_FALSE(BatchImport::readSheet(Crashing, &error));
    EXPECT_EQ(error, QStringLiteral("文件已损坏，读不出来"));
    TraceLog::finish();
    QFile log(QDir(folder.path()).filePath(TraceLog::fileName()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("收到信号")));

    // The next file is read whole.
    const auto sheet = BatchImport::readSheet(Here + QStringLiteral("/data/calc/goods.xls"), &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->cell(0, 0).text, QStringLiteral("类别"));
    EXPECT_EQ(sheet->cell(1, 2).text, QStringLiteral("洗发水500ml"));
    EXPECT_GT(sheet->cellCount(), 10);
}

TEST(XlsChild, TheLimitsStopTheChild)
{
    const struct
    {
        BatchImport::Limits limits;
        const char *error;
    } cases[] = {
        {{.maxRows = 2}, "超出了表格的范围（1至2行）"},
        {{.maxColumns = 2}, "列超出了表格的范围（A至B列）"},
        {{.maxCells = 3}, "有内容的单元格超过了上限（3个）"},
        {{.maxTextChars = 1}, "文件中的文字超过了上限"},
        {{.maxTextChars = 30}, "文件中的文字超过了上限"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        QString error;
        EXPECT_FALSE(BatchImport::readSheet(Here + QStringLiteral("/data/calc/goods.xls"), &error, c.limits));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    }
}

} // namespace
