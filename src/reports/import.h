#pragma once

#include <QList>
#include <QString>
#include <optional>

class Connection;

// Batch import of suppliers, members, goods and gifts from a spreadsheet made
// after one of the templates in "数据导入模版".
namespace BatchImport {

// One cell of a sheet. Numbers carry their shortest decimal text ("12.5",
// "1001"); dates their "yyyy-mm-dd" text.
struct Cell
{
    enum class Kind { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    QString text;
};

// The cells of one sheet, kept sparse: only the cells that hold a value. Rows
// and columns count from 0.
class Sheet
{
public:
    struct Row
    {
        int index = 0;
        QList<std::pair<int, Cell>> cells; // by column, ascending
    };

    // One past the last row that holds a cell.
    int rowCount() const { return m_rows.isEmpty() ? 0 : m_rows.last().index + 1; }
    qsizetype cellCount() const { return m_cells; }
    // The rows that hold a cell, from the top.
    const QList<Row> &rows() const { return m_rows; }
    const Row *row(int index) const;
    // The cell, or an empty one.
    Cell cell(int row, int col) const;

    // For the readers: adds a cell (an empty one is left out; a later cell
    // at the same place wins), then finish() once at the end.
    void put(int row, int col, Cell cell);
    void finish();

private:
    QList<Row> m_rows;
    qsizetype m_cells = 0;
    bool m_sorted = true;
};

// What a reader may spend on one file. A file beyond any of them is refused.
struct Limits
{
    int maxRows = 1048576;               // the last row of a sheet
    int maxColumns = 16384;              // the last column, "XFD"
    qint64 maxCells = 1000000;           // cells holding a value
    qint64 maxElements = 3000000;        // XML elements of the sheet (a cell takes two)
    qint64 maxPartBytes = 100 << 20;     // one part of an .xlsx, inflated
    qint64 maxTotalBytes = 160 << 20;    // all parts read, inflated
    qint64 maxTextChars = 32 << 20;      // text kept of all cells and shared strings
    qint64 maxFileBytes = 200 << 20;     // the file itself (an .xls is read whole)
};

// Reads the sheet "Sheet1" of an .xls or .xlsx file (told apart by content),
// else the file's first sheet. nullopt with the reason (in Chinese, for the
// operator) when the file is missing, is not a spreadsheet, is damaged or
// goes beyond the limits. Never throws for a bad file.
std::optional<Sheet> readSheet(const QString &path, QString *error = nullptr, const Limits &limits = {});

// The sheet a reader takes: "Sheet1" if the workbook has it, else the first.
inline const QString PreferredSheet = QStringLiteral("Sheet1");

// A table the import fills: its mark, its template and which sheet column
// goes into which field.
struct Target
{
    QString mark;         // "ghs", "kh", "sp", "zp"
    QString table;        // the table written to
    QString caption;      // the import dialog's caption
    QString templateFile; // the template's name in "数据导入模版"
    QList<std::pair<QString, QString>> columns; // sheet column title -> field
    QString uniqueField;  // rows whose value exists in this field are skipped
};

const QList<Target> &targets();
const Target *target(const QString &mark);
// Every row of the target's table: what its list reopens on after an import.
QString tableRows(const Target &target);

// The folder of the templates beside the program.
QString templateFolder();
QString templatePath(const QString &mark);

struct Result
{
    bool ok = false;
    int added = 0;
    int skipped = 0; // rows whose name or card number was there already
    int unnamed = 0; // rows without the name or card number that tells them apart
    // Why it failed, in Chinese, for the second line of the message: the row,
    // the column title and the reason where one row is at fault.
    QString error;
};

// Imports the file's sheet (readSheet) into the mark's table in one transaction: the
// header row names the columns, every following row that is not blank is one
// record. Suppliers whose name and members whose card number exist already
// (or came earlier in the same file) are skipped. A number column takes a
// number or a text that reads as one; anything else fails the whole file and
// nothing is added. Every member added gets its opening line "导入" in the
// member ledger, by `operatorName`. A date cell in a date field is written
// as the field keeps dates ("yyyy-mm-dd", birthdays "yyyymmdd"); a number in a
// text field as its shortest decimal text. Anything thrown on the way (out of
// memory included) is caught and reported as a failure; nothing is added then.
Result importFile(Connection &connection, const QString &mark, const QString &path,
                  const QString &operatorName = {});

// What an import did, for the operator: "新增 3 条，已有而跳过 2 条。", and
// the rows skipped for want of a name or card number when there were any.
QString summary(const Result &result);

} // namespace BatchImport
