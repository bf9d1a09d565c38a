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

// The cells of one sheet, row by row from the top; rows may be of different
// lengths.
using Sheet = QList<QList<Cell>>;

// Reads the sheet "Sheet1" of an .xls or .xlsx file (told apart by content).
// nullopt with the reason when the file is missing, is not a spreadsheet or
// has no sheet of that name.
std::optional<Sheet> readSheet1(const QString &path, QString *error = nullptr);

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

// The folder of the templates beside the program.
QString templateFolder();
QString templatePath(const QString &mark);

struct Result
{
    bool ok = false;
    int added = 0;
    QString error; // why it failed, for the log of a test; the window says only "批量导入失败!"
};

// Imports the file's "Sheet1" into the mark's table in one transaction: the
// header row names the columns, every following row that is not blank is one
// record. Suppliers whose name and members whose card number exist already
// (or came earlier in the same file) are skipped. A number column takes a
// number or a text that reads as one; anything else fails the whole file and
// nothing is added. Every member added gets its opening line "导入" in the
// member ledger, by `operatorName`.
Result importFile(Connection &connection, const QString &mark, const QString &path,
                  const QString &operatorName = {});

} // namespace BatchImport
