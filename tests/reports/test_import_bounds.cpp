// The spreadsheet readers against hostile files: every one is refused with a
// reason, quickly and within a small memory, and the database is untouched.
#include "db/datamodule.h"
#include "reports/import.h"
#include "support/tempdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

namespace {

// Test files are found next to this source through QT_TESTCASE_SOURCEDIR, which the build passes
// in, so the run does not depend on the working directory.
const QString Here = QStringLiteral(QT_TESTCASE_SOURCEDIR);
QString crafted(const QString &name) { return Here + QStringLiteral("/data/crafted/") + name; }

// A minimal workbook around `sheetXml` (with style 1 a date format), written
// with libzip.
void writeWorkbook(const QString &path, const QByteArray &sheetXml, const QByteArray &workbookSheets = {})
{
    // With no `workbookSheets` the workbook lists one sheet bound to rId1. Passing its own sheet
    // elements lets a test point a sheet at rId2 or list several sheets.
    const QByteArray workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        + (workbookSheets.isEmpty() ? QByteArray("<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>") : workbookSheets)
        + "</sheets></workbook>";
    const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/></Relationships>";
    // Style indexes follow cellXfs. s="1" is built-in number format 14, a date, and s="2" is
    // custom format 164 with code 000000, which pads a number to six digits.
    const QByteArray styles = "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"000000\"/></numFmts>"
                              "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>"
                              "</styleSheet>";
    // Both sheet parts get this same content, so a sheet reads the same cells whichever
    // relationship it uses.
    const QByteArray sheet = "<worksheet><sheetData>" + sheetXml + "</sheetData></worksheet>";
    int err = 0;
    // ZIP_TRUNCATE lets a test rewrite the same path for each case. An ASSERT in this void helper
    // only returns from it, and the calling test goes on.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    // The buffers live until zip_close.
    const QList<std::pair<const char *, const QByteArray *>> parts = {
        {"xl/workbook.xml", &workbook}, {"xl/_rels/workbook.xml.rels", &rels}, {"xl/styles.xml", &styles},
        {"xl/worksheets/sheet1.xml", &sheet}, {"xl/worksheets/sheet2.xml", &sheet}};
    for (const auto &[name, data] : parts) {
        // The last argument 0 tells libzip not to free the buffer. The buffer is read only when
        // zip_close writes the archive.
        zip_source_t *src = zip_source_buffer(z, data->constData(), zip_uint64_t(data->size()), 0);
        ASSERT_GE(zip_file_add(z, name, src, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// ru_maxrss is the high-water mark of resident memory, in kilobytes on Linux. A difference of two
// readings therefore shows only growth past the earlier peak.
long peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

class ImportBoundsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dm.isReady()) << dm.errorText().toStdString(); }
    // Counts through the same ADOC1 connection that importFile is given, so rows left behind by a
    // refused import would show here.
    qint64 count(const QString &table) { return dm.ADOC1.scalar(QStringLiteral("select count(*) from ") + table)->toInteger(); }
    QString file(const QString &name) { return dir.filePath(name); }

    // Members are built in declaration order, so the temporary database exists before dm is given
    // db.path(), and dm is destroyed before it.
    TempDb db;
    TDM1 dm{db.path()};
    QTemporaryDir dir;
};

TEST_F(ImportBoundsTest, CellsBeyondTheSheetAreRefusedWithoutGrowingMemory)
{
    const long before = peakKilobytes();
    const struct
    {
        const char *file;
        const char *reason; // a part of the reason given
    } cases[] = {
        {"column_zzzzzz.xlsx", "列超出了表格的范围（A至XFD列）"},
        {"column_overflow.xlsx", "列超出了表格的范围"},
        {"column_xfe.xlsx", "列超出了表格的范围"},
        {"row_2000000000.xlsx", "行号1099511627776超出了表格的范围"},
        {"row_attribute_2000000000.xlsx", "超出了表格的范围（1至1048576行）"},
        {"row_1048577.xlsx", "行号1048577超出了表格的范围"},
        {"date_1e300.xlsx", "第2行A列的日期超出了日历的范围"},
        {"date_negative.xlsx", "第2行A列的日期超出了日历的范围"},
        {"inflates_150mb.xlsx", "有一段文字或标记长得不可能"},
        {"inflates_150mb_elements.xlsx", "工作表的内容超过了上限（3000000个元素）"},
    };
    for (const auto &c : cases) {
        // Each file goes through the full import into table ghs, not just the reader, so a file is
        // refused at import level.
        const BatchImport::Result r = BatchImport::importFile(dm.ADOC1, "ghs", crafted(c.file));
        EXPECT_FALSE(r.ok) << c.file;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.reason))) << c.file << ": " << r.error.toStdString();
    }
    // One count after all ten files: none of them may leave even a partial row.
    EXPECT_EQ(count("ghs"), 0);
    // The bomb is streamed: far less than its 150 MB is ever held.
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);
}

TEST_F(ImportBoundsTest, TheLastCellOfASheetIsStillRead)
{
    QString error;
    // XFD1048576 is the last cell a sheet can have: column 16384, row 1048576. The file holds it
    // and A1, so the largest position is accepted while the cases above reject one past it.
    const auto sheet = BatchImport::readSheet(crafted("last_cell_xfd1048576.xlsx"), &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    // rowCount runs up to the last row even though only two rows have cells. cell() takes a
    // zero-based row and column.
    EXPECT_EQ(sheet->rowCount(), 1048576);
    EXPECT_EQ(sheet->cellCount(), 2);
    EXPECT_EQ(sheet->cell(1048575, 16383).text, QStringLiteral("1"));
    EXPECT_EQ(sheet->cell(0, 0).text, QStringLiteral("名称"));
}

TEST_F(ImportBoundsTest, BudgetsOnCellsTextAndInflatedSize)
{
    QByteArray rows;
    // 40 rows of two cells each: a ten-character inline string and the row number. That gives 80
    // cells and 400 characters of inline text.
    for (int r = 1; r <= 40; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"inlineStr\"><is><t>abcdefghij</t></is></c><c><v>" +
                QByteArray::number(r) + "</v></c></row>";
    writeWorkbook(file("many.xlsx"), rows);

    // Each Limits changes one budget and leaves the rest at their defaults, so each case fails on
    // that budget's reason.
    BatchImport::Limits cells;
    // One short of the 80 cells the sheet holds, so the 80th cell crosses it.
    cells.maxCells = 79;
    BatchImport::Limits text;
    // The inline strings alone come to 400 characters, which is over 300.
    text.maxTextChars = 300;
    BatchImport::Limits part;
    // A row is about 75 bytes of XML, so the inflated sheet part is near 3000 bytes, over 2000.
    part.maxPartBytes = 2000;
    BatchImport::Limits total;
    // The total covers all parts together, and the sheet part alone already exceeds it, so the
    // reason matches the per-part case.
    total.maxTotalBytes = 2000;
    BatchImport::Limits elements;
    // Each row carries six elements (row, two c, is, t, v), about 240 for the sheet, which is far
    // over 100.
    elements.maxElements = 100;
    BatchImport::Limits size;
    // A five-part archive with its headers and central directory is already larger than 500 bytes.
    size.maxFileBytes = 500;
    const struct
    {
        BatchImport::Limits limits;
        const char *reason;
    } cases[] = {
        {cells, "有内容的单元格超过了上限（79个）"},
        {text, "文件中的文字超过了上限"},
        {part, "文件解压后超过了上限"},
        {total, "文件解压后超过了上限"},
        {elements, "工作表的内容超过了上限（100个元素）"},
        {size, "文件太大"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(BatchImport::readSheet(file("many.xlsx"), &error, c.limits)) << c.reason;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
    // Within the limits the same file reads whole.
    BatchImport::Limits enough;
    // 80 is exactly the number of cells, so a limit equal to the count is accepted.
    enough.maxCells = 80;
    QString error;
    const auto sheet = BatchImport::readSheet(file("many.xlsx"), &error, enough);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->cellCount(), 80);
    // Row 40 has index 39, and its second column holds the row number.
    EXPECT_EQ(sheet->cell(39, 1).text, QStringLiteral("40"));
}

TEST_F(ImportBoundsTest, DamagedAndOutOfOrderSheets)
{
    // Cells out of order are read into their places, a later one winning.
    writeWorkbook(file("order.xlsx"), "<row r=\"3\"><c r=\"B3\"><v>7</v></c><c r=\"A3\"><v>6</v></c></row>"
                                      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                      "<row r=\"3\"><c r=\"A3\"><v>8</v></c></row>");
    QString error;
    const auto sheet = BatchImport::readSheet(file("order.xlsx"), &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    // Row 3 appears twice yet is one row, so there are two rows, 1 and 3, whatever order they come
    // in.
    EXPECT_EQ(sheet->rows().size(), 2);
    // A3 is first 6, then 8 in the second row-3 element, and the later value wins. B3 from the
    // first element stays.
    EXPECT_EQ(sheet->cell(2, 0).text, QStringLiteral("8"));
    EXPECT_EQ(sheet->cell(2, 1).text, QStringLiteral("7"));
    EXPECT_EQ(sheet->cell(0, 0).text, QStringLiteral("1"));

    // Each XML is a whole sheetData body. 1e999 overflows a double, t="s" asks for shared string 5
    // when no shared strings are written, A0 names row 0, and 1A puts digits before letters.
    const struct
    {
        QByteArray xml;
        const char *reason;
    } cases[] = {
        {"<row><c r=\"A1\"><v>1</v></c>", "文件已损坏"},           // cut short
        {"<row><c r=\"A0\"><v>1</v></c></row>", "单元格位置“A0”无效"},
        {"<row><c r=\"1A\"><v>1</v></c></row>", "单元格位置“1A”无效"},
        {"<row><c t=\"s\"><v>5</v></c></row>", "第1行A列的文字找不到"},
        {"<row><c><v>1e999</v></c></row>", "第1行A列不是有效的数字"},
        {"<row><c s=\"1\"><v>2958466</v></c></row>", "日期超出了日历的范围"},
    };
    for (const auto &c : cases) {
        writeWorkbook(file("bad.xlsx"), c.xml);
        // Rows and cells without r are placed from row 1, column A, which is why the reasons name
        // 第1行A列.
        EXPECT_FALSE(BatchImport::readSheet(file("bad.xlsx"), &error)) << c.xml.constData();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.xml.constData() << ": " << error.toStdString();
    }
}

TEST_F(ImportBoundsTest, DatesAtTheEndsOfTheCalendar)
{
    // Serials 1 and 61, the last accepted serial 2958465 (2958466 is refused in the test above), a
    // half-day fraction, and the padded custom format.
    writeWorkbook(file("dates.xlsx"), "<row><c s=\"1\"><v>1</v></c><c s=\"1\"><v>61</v></c>"
                                      "<c s=\"1\"><v>2958465</v></c><c s=\"1\"><v>46027.5</v></c>"
                                      "<c s=\"2\"><v>123</v></c></row>");
    QString error;
    const auto sheet = BatchImport::readSheet(file("dates.xlsx"), &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->cell(0, 0).text, QStringLiteral("1900-01-01"));
    // Counting plainly from serial 1, serial 61 would be the second of March. Expecting the first
    // means serial 60 is taken as the spreadsheet convention's nonexistent leap day.
    EXPECT_EQ(sheet->cell(0, 1).text, QStringLiteral("1900-03-01"));
    EXPECT_EQ(sheet->cell(0, 2).text, QStringLiteral("9999-12-31"));
    // The .5 is half a day, so the time of day comes out as 12:00:00.
    EXPECT_EQ(sheet->cell(0, 3).text, QStringLiteral("2026-01-05 12:00:00"));
    // A code shown with leading zeros keeps them.
    EXPECT_EQ(sheet->cell(0, 4).text, QStringLiteral("000123"));
}

} // namespace
