// Reading one sheet of an .xls file (freexl, in a child process) or an .xlsx
// file (libzip and the XML inside it). Every reader is bounded: rows,
// columns, cells, inflated bytes and kept text have limits (Limits), the
// sheet itself is streamed, and a file beyond them is refused, never half
// read.
#include "import.h"
#include "xlsfile.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QXmlStreamReader>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace BatchImport {

// --- the sheet ----------------------------------------------------------

const Sheet::Row *Sheet::row(int index) const
{
    // Binary search by row index. It relies on m_rows being sorted, which finish() guarantees, and
    // it gives nullptr when the row holds no cell.
    auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), index,
                               [](const Row &r, int i) { return r.index < i; });
    return it != m_rows.cend() && it->index == index ? &*it : nullptr;
}

// An absent row or column gives a default Cell of kind Empty with empty text, so callers need no
// null checks.
Cell Sheet::cell(int rowIndex, int col) const
{
    const Row *r = row(rowIndex);
    if (!r)
        return {};
    auto it = std::lower_bound(r->cells.cbegin(), r->cells.cend(), col,
                               [](const std::pair<int, Cell> &c, int i) { return c.first < i; });
    return it != r->cells.cend() && it->first == col ? it->second : Cell();
}

// Negative coordinates and empty cells are dropped. Cells are appended in arrival order, and a new
// Row starts whenever the row index differs from the last one, so going back to an earlier row
// adds a second Row with the same index.
void Sheet::put(int rowIndex, int col, Cell cell)
{
    if (rowIndex < 0 || col < 0 || cell.kind == Cell::Kind::Empty)
        return;
    if (m_rows.isEmpty() || m_rows.last().index != rowIndex) {
        // Any step backwards, in rows or in columns (including the same column twice), only clears
        // m_sorted; the repair is left to finish().
        if (!m_rows.isEmpty() && m_rows.last().index > rowIndex)
            m_sorted = false;
        m_rows.append(Row{rowIndex, {}});
    }
    QList<std::pair<int, Cell>> &cells = m_rows.last().cells;
    if (!cells.isEmpty() && cells.last().first >= col)
        m_sorted = false;
    cells.append({col, std::move(cell)});
    // Counts every put, duplicates included; finish() recounts after merging.
    ++m_cells;
}

void Sheet::finish()
{
    // There is nothing to do when every row and column arrived strictly increasing, since then no
    // duplicates can exist.
    if (m_sorted)
        return;
    // Rows or cells out of order (allowed by no writer, but read all the
    // same): sort them, a later cell at the same place winning.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) { return a.index < b.index; });
    // After the stable sort, Rows with equal index sit together in arrival order, so their cells
    // are joined in that order. Rows put as 2, 5, 2 become 2, 2, 5, and then one row 2 holding the
    // first row's cells followed by the third's.
    QList<Row> merged;
    for (Row &r : m_rows) {
        if (!merged.isEmpty() && merged.last().index == r.index)
            merged.last().cells.append(std::move(r.cells));
        else
            merged.append(std::move(r));
    }
    m_cells = 0;
    for (Row &r : merged) {
        // The stable sort keeps arrival order among equal columns, so the loop below, which
        // overwrites with each later cell, leaves the last cell put at each position.
        std::stable_sort(r.cells.begin(), r.cells.end(),
                         [](const std::pair<int, Cell> &a, const std::pair<int, Cell> &b) { return a.first < b.first; });
        QList<std::pair<int, Cell>> unique;
        for (auto &c : r.cells) {
            if (!unique.isEmpty() && unique.last().first == c.first)
                unique.last() = std::move(c);
            else
                unique.append(std::move(c));
        }
        r.cells = std::move(unique);
        m_cells += r.cells.size();
    }
    m_rows = std::move(merged);
    m_sorted = true;
}

namespace {

// Sets the caller's message when one was asked for and returns nullopt, so each reader can fail
// with a single return.
std::optional<Sheet> fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

QString numberText(double value)
{
    // Gives the shortest decimal text that reads back as the same double, with no exponent: 12.5
    // gives 12.5 and 1001.0 gives 1001.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString columnName(int col) // 0-based
{
    QString name;
    // Letters in bijective base 26. 0 gives A and 25 gives Z. For 26, n = 27 gives A, then n = 1
    // gives a second A, so the result is AA. 16383 gives XFD.
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// What one read may still spend.
class Budget
{
public:
    explicit Budget(const Limits &limits) : limits(limits) {}
    // Held by reference, so the Budget must not outlive the Limits passed to readSheet.
    const Limits &limits;
    // Counts the bytes inflated from all zip parts together; ZipPart compares this total with
    // maxTotalBytes.
    qint64 inflated = 0;
    qint64 text = 0;
    qint64 cells = 0;
    // Holds the message of the last limit crossed, which the readers pass on when a check returns
    // false. ZipPart writes its own messages here too.
    QString error;

    bool addText(qsizetype chars)
    {
        // Adds before comparing, so the total keeps growing after the limit is crossed. The
        // message gives the limit in units of ten thousand characters: 3355 for the default 32
        // MiB.
        text += chars;
        if (text <= limits.maxTextChars)
            return true;
        error = QStringLiteral("文件中的文字超过了上限（%1万字）").arg(limits.maxTextChars / 10000);
        return false;
    }
    bool addCell()
    {
        // The cell is counted first, so the cell that takes the count past maxCells is the one
        // refused.
        if (++cells <= limits.maxCells)
            return true;
        error = QStringLiteral("有内容的单元格超过了上限（%1个）").arg(limits.maxCells);
        return false;
    }
    bool checkRow(qint64 row) // 1-based
    {
        // Row 0 and negative rows fail too. This is how the 1 << 40 markers from rowNumber and
        // cellReference become this message.
        if (row >= 1 && row <= limits.maxRows)
            return true;
        error = QStringLiteral("行号%1超出了表格的范围（1至%2行）").arg(row).arg(limits.maxRows);
        return false;
    }
    bool checkColumn(qint64 col) // 1-based
    {
        if (col >= 1 && col <= limits.maxColumns)
            return true;
        // The message names the last allowed column in letters: XFD with the default 16384.
        error = QStringLiteral("列超出了表格的范围（A至%1列）").arg(columnName(limits.maxColumns - 1));
        return false;
    }
};

// Excel's calendar: serial 1 is 1900-01-01 (with the year 1900 taken as a leap
// year, so that serial 61 is 1900-03-01), the last day is 9999-12-31; in the
// 1904 system serial 0 is 1904-01-01. Outside it: nullopt.
std::optional<QString> serialDate(double serial, bool date1904)
{
    // Serials from 2958466 on, negative serials, NaN and infinities are rejected before any date
    // arithmetic.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0)
        return std::nullopt;
    double days = std::floor(serial);
    // The fraction becomes whole seconds. A fraction that rounds to 86400 rolls over to midnight
    // of the next day, so 0.9999999 after day d reads as day d + 1 with no time.
    int seconds = int(std::lround((serial - days) * 86400.0));
    if (seconds >= 86400) {
        days += 1;
        seconds = 0;
    }
    const qint64 d = qint64(days);
    QDate date;
    // In the 1900 system, serial 0 matches no branch and leaves date invalid, which gives nullopt.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(d);
    else if (d >= 61)
        date = QDate(1899, 12, 30).addDays(d);
    else if (d >= 1)
        date = QDate(1899, 12, 31).addDays(std::min<qint64>(d, 59));
    if (!date.isValid() || date.year() > 9999)
        return std::nullopt;
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (seconds == 0)
        return day;
    // For example, 61.5 gives 43200 seconds, so the result is 1900-03-01 12:00:00.
    return day + u' ' + QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss"));
}

// --- .xls ---------------------------------------------------------------

std::optional<Sheet> readXls(const QString &path, QString *error, Budget &budget)
{
    // freexl runs in a child process (xlsfile.h): a damaged file that makes
    // it crash is refused like any other damaged file.
    const QString broken = QStringLiteral("文件已损坏，读不出来");
    XlsFile::Reader xls(path, budget.limits.maxTextChars * 4);
    quint32 rows = 0;
    quint16 cols = 0;
    // Each listed open status has its own message; any other status gets the generic damage
    // message.
    switch (xls.open(rows, cols)) {
    case XlsFile::Status::Ok:
        break;
    case XlsFile::Status::NotXls:
        return fail(error, QStringLiteral("文件已损坏或不是Excel文件"));
    case XlsFile::Status::NoSheet:
        return fail(error, QStringLiteral("文件中没有工作表"));
    case XlsFile::Status::DamagedSheet:
        return fail(error, QStringLiteral("工作表已损坏，读不出来"));
    default:
        return fail(error, broken);
    }
    // The sheet's declared size is checked against the limits before any cell is read; a size of
    // zero skips the check.
    if (rows > 0 && !budget.checkRow(qint64(rows)))
        return fail(error, budget.error);
    if (cols > 0 && !budget.checkColumn(qint64(cols)))
        return fail(error, budget.error);

    Sheet sheet;
    XlsFile::Value v;
    XlsFile::Status status;
    while ((status = xls.next(v)) == XlsFile::Status::Ok) {
        // A cell outside the declared size means the file contradicts itself, and it is refused as
        // damaged.
        if (v.row >= rows || v.column >= cols)
            return fail(error, broken);
        const int r = int(v.row), c = int(v.column);
        Cell cell;
        switch (v.kind) {
        case XlsFile::Value::Kind::Int:
            cell = {Cell::Kind::Number, QString::number(v.integer)};
            break;
        case XlsFile::Value::Kind::Double:
            // Infinite or NaN values are refused, and the message gives the row 1-based and the
            // column in letters.
            if (!std::isfinite(v.real))
                return fail(error, QStringLiteral("第%1行%2列不是有效的数字").arg(r + 1).arg(columnName(c)));
            cell = {Cell::Kind::Number, numberText(v.real)};
            break;
        case XlsFile::Value::Kind::Text:
        // Time values stay text, so only Date and DateTime become date cells.
        case XlsFile::Value::Kind::Time:
            cell = {Cell::Kind::Text, QString::fromUtf8(v.text)};
            break;
        case XlsFile::Value::Kind::Date:
        case XlsFile::Value::Kind::DateTime: {
            // "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss"; midnight is a plain date.
            QString text = QString::fromUtf8(v.text);
            // A value ending at midnight drops its 9-character time suffix, leaving the plain
            // yyyy-mm-dd day.
            if (text.endsWith(QLatin1String(" 00:00:00")))
                text.chop(9);
            cell = {Cell::Kind::Date, text};
            break;
        }
        }
        // A value kind not handled above leaves the cell Empty, and it is skipped.
        if (cell.kind == Cell::Kind::Empty)
            continue;
        // The cell counts against the cell limit first, then its text length against the text
        // limit shared with the rest of the read.
        if (!budget.addCell() || !budget.addText(cell.text.size()))
            return fail(error, budget.error);
        sheet.put(r, c, std::move(cell));
    }
    // The loop stops on any status other than Ok; only End is a clean finish.
    switch (status) {
    case XlsFile::Status::End:
        break;
    case XlsFile::Status::DamagedCell:
        return fail(error, QStringLiteral("第%1行%2列的单元格已损坏").arg(xls.badRow() + 1).arg(columnName(xls.badColumn())));
    case XlsFile::Status::TooLong:
        // Pushes the text total past the limit on purpose, so that budget.error holds the
        // text-limit message.
        budget.addText(budget.limits.maxTextChars + 1);
        return fail(error, budget.error);
    default:
        return fail(error, broken);
    }
    // The sheet is sorted and merged before it is handed out, so row() and cell() lookups work.
    sheet.finish();
    return sheet;
}

// --- .xlsx --------------------------------------------------------------

// One part of the zip, inflated as it is read, within the budget.
class ZipPart : public QIODevice
{
public:
    // The part opens itself read-only when constructed and owns the libzip handle, which the
    // destructor closes.
    ZipPart(zip_file_t *file, Budget &budget) : m_file(file), m_budget(budget) { open(QIODevice::ReadOnly); }
    ~ZipPart() override
    {
        close();
        if (m_file)
            zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }
    bool overBudget() const { return m_over; }
    bool failed() const { return m_failed; }
    static constexpr qint64 MaxRun = 1 << 20;

    // The whole part, within the budget; nullopt when beyond it or damaged.
    std::optional<QByteArray> readWhole()
    {
        QByteArray out;
        char buffer[65536];
        for (;;) {
            // Reads in 64 KiB steps until the read reports the end. A -1 from a failed or
            // over-budget read ends with nullopt.
            const qint64 n = read(buffer, sizeof buffer);
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                break;
            out.append(buffer, n);
        }
        // The flags are checked once more, so a part is never returned whole after a limit or a
        // read error was hit.
        if (m_over || m_failed)
            return std::nullopt;
        return out;
    }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        if (m_over || m_failed || !m_file)
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(max));
        if (n < 0) {
            m_failed = true;
            return -1;
        }
        // Every chunk is added both to this part's size and to the shared inflated total before
        // the checks, so the limits are compared with what has already been inflated.
        m_size += n;
        m_budget.inflated += n;
        // The XML reader keeps a text run or a tag whole until it ends: a
        // run longer than any cell's text (32,767 characters) can hold is
        // refused before it is buffered.
        for (qint64 i = 0; i < n; ++i) {
            const char ch = data[i];
            // m_run carries over between chunks and counts the bytes since the last '<' or '>'. A
            // tag or text longer than MaxRun is therefore caught even when it spans many reads.
            m_run = (ch == '<' || ch == '>') ? 0 : m_run + 1;
        }
        if (m_run > MaxRun) {
            m_failed = true;
            m_budget.error = QStringLiteral("文件已损坏（有一段文字或标记长得不可能）");
            return -1;
        }
        // The message names whichever limit was crossed, in MiB, and the part limit is named first
        // when both were crossed.
        if (m_size > m_budget.limits.maxPartBytes || m_budget.inflated > m_budget.limits.maxTotalBytes) {
            m_over = true;
            m_budget.error = QStringLiteral("文件解压后超过了上限（%1 MB）")
                                 .arg((m_size > m_budget.limits.maxPartBytes ? m_budget.limits.maxPartBytes
                                                                              : m_budget.limits.maxTotalBytes)
                                      >> 20);
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file;
    Budget &m_budget;
    qint64 m_size = 0;
    qint64 m_run = 0;
    bool m_over = false;
    bool m_failed = false;
};

class Zip
{
public:
    explicit Zip(const QString &path)
    {
        int err = 0;
        // Opens the archive read-only. A failure leaves m_zip null and isOpen() false, and
        // libzip's error code is not kept.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    }
    ~Zip()
    {
        // zip_discard closes the archive without writing anything back.
        if (m_zip)
            zip_discard(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    bool has(const QString &name) const { return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }

    std::unique_ptr<ZipPart> open(const QString &name, Budget &budget) const
    {
        // Gives nullptr when the archive is not open or the entry cannot be opened. The part
        // shares the caller's Budget, so every part opened during one read counts toward the same
        // total.
        zip_file_t *f = m_zip ? zip_fopen(m_zip, name.toUtf8().constData(), 0) : nullptr;
        if (!f)
            return nullptr;
        return std::make_unique<ZipPart>(f, budget);
    }

private:
    zip_t *m_zip = nullptr;
};

// A part read whole: an empty text when the zip lacks it; nullopt (with the
// budget's or a damage error) when it cannot be read.
std::optional<QByteArray> readPart(const Zip &zip, const QString &name, Budget &budget, bool required)
{
    // A missing optional part reads as empty data, which sharedStrings and cellStyles take as no
    // strings and no styles.
    if (!zip.has(name)) {
        if (required)
            budget.error = QStringLiteral("文件已损坏或不是Excel文件（缺少%1）").arg(name);
        return required ? std::nullopt : std::optional<QByteArray>(QByteArray());
    }
    auto part = zip.open(name, budget);
    if (!part) {
        budget.error = QStringLiteral("文件已损坏（%1读不出来）").arg(name);
        return std::nullopt;
    }
    auto data = part->readWhole();
    // A message already set by ZipPart is kept; only an unexplained failure gets the generic
    // damage text.
    if (!data && budget.error.isEmpty())
        budget.error = QStringLiteral("文件已损坏（%1读不出来）").arg(name);
    return data;
}

// "xl/" + a relationship target, or the target itself when it is absolute.
QString partPath(const QString &target)
{
    // /xl/worksheets/sheet1.xml loses its leading slash, while ./worksheets/sheet1.xml and
    // worksheets/sheet1.xml both become xl/worksheets/sheet1.xml.
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString t = target;
    while (t.startsWith(QLatin1String("./")))
        t = t.mid(2);
    return QStringLiteral("xl/") + t;
}

QString attribute(const QXmlStreamReader &xml, QLatin1String name)
{
    // Compares local names, so a namespaced r:id attribute matches id.
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return {};
}

// The text of an <si> or <is> element, without phonetic runs.
QString richText(QXmlStreamReader &xml)
{
    QString out;
    // Remembers the element it started in, so the loop ends at that element's own end tag.
    const QString end = xml.name().toString();
    // A depth counter: text inside phonetic runs is left out, however deep they are nested, and
    // only the t elements outside them are joined.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                out += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return out;
}

std::optional<QStringList> sharedStrings(const QByteArray &data, Budget &budget)
{
    QStringList out;
    // Without a shared-strings part the table is empty, and any cell of type s then fails as an
    // index out of range.
    if (data.isEmpty())
        return out;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            out << richText(xml);
            // Each string costs one extra character, so even empty strings use up the text budget.
            if (!budget.addText(out.last().size() + 1))
                return std::nullopt;
        }
    }
    if (xml.hasError()) {
        budget.error = QStringLiteral("文件已损坏（共享文字表：%1）").arg(xml.errorString());
        return std::nullopt;
    }
    return out;
}

// How a cell style shows a number.
struct NumberStyle
{
    bool date = false;
    int zeroPad = 0; // "000000": integers padded with zeros to this width
};

NumberStyle numberStyle(const QString &code)
{
    NumberStyle style;
    // A code made only of zeros, two to thirty characters long, pads integers: 000000 gives
    // zeroPad 6, while a single 0 is a plain number format.
    if (code.size() > 1 && code.size() <= 30 && code.count(u'0') == code.size()) {
        style.zeroPad = int(code.size());
        return style;
    }
    // Scans the format code for date or time letters, skipping quoted literals, the character
    // after a backslash, underscore or asterisk, and anything in square brackets. So 0.00 is a
    // number and yyyy/m/d a date.
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[')
            ++bracket;
        else if (c == u']')
            --bracket;
        else if (bracket == 0 && QStringLiteral("ymdhsYMDHS").contains(c)) {
            style.date = true;
            return style;
        }
    }
    return style;
}

// For each cell style index: how it shows numbers.
QList<NumberStyle> cellStyles(const QByteArray &data)
{
    // Custom numFmt entries are keyed by id and override the built-in meaning of the same id.
    QHash<int, NumberStyle> custom;
    QList<NumberStyle> out;
    QXmlStreamReader xml(data);
    // Only xf elements inside cellXfs are collected, so their positions match the s attribute of
    // cells; xf entries elsewhere are ignored.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                custom.insert(attribute(xml, QLatin1String("numFmtId")).toInt(),
                              numberStyle(attribute(xml, QLatin1String("formatCode"))));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = attribute(xml, QLatin1String("numFmtId")).toInt();
                NumberStyle builtIn;
                // Built-in format ids counted as dates are 14-22, 27-36, 45-47 and 50-58; every
                // other built-in id is a plain number.
                builtIn.date = (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36)
                               || (id >= 50 && id <= 58);
                out << custom.value(id, builtIn);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return out;
}

// A row number of at most 9 digits ("1", "1048576"), or -1; 0 for none.
qint64 rowNumber(QStringView digits)
{
    // Empty input gives 0 and 1048576 gives itself, while a tenth digit or any non-digit gives -1.
    // Nine digits keep n far below qint64 overflow.
    if (digits.isEmpty() || digits.size() > 9)
        return digits.isEmpty() ? 0 : -1;
    qint64 n = 0;
    for (QChar ch : digits) {
        if (ch < u'0' || ch > u'9')
            return -1;
        n = n * 10 + (ch.unicode() - '0');
    }
    return n;
}

// "BC12" -> column 55, row 12 (1-based; at most 3 letters and 9 digits, so
// no arithmetic can overflow). False when it is no reference.
bool cellReference(QStringView ref, qint64 &row, qint64 &col)
{
    qsizetype i = 0;
    qint64 c = 0;
    // Reads at most four ASCII letters, in either case, so the column value stays small.
    while (i < ref.size() && ref.at(i).unicode() < 128 && ref.at(i).isLetter()) {
        if (i == 4)
            break;
        c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0)
        return false;
    // A fifth letter gives a column of 1 << 40, which checkColumn then refuses with the
    // out-of-range message rather than a damage message.
    if (i < ref.size() && ref.at(i).unicode() < 128 && ref.at(i).isLetter()) {
        col = qint64(1) << 40; // more than four letters: beyond any sheet
        row = 1;
        return true;
    }
    const qint64 r = rowNumber(ref.mid(i));
    // Letters without digits, such as BC, are not a reference.
    if (r == 0)
        return false;
    // Unreadable digits become row 1 << 40, which is again left for checkRow to refuse.
    row = r < 0 ? (qint64(1) << 40) : r;
    col = c;
    return true;
}

std::optional<Sheet> readXlsx(const QString &path, QString *error, Budget &budget)
{
    Zip zip(path);
    if (!zip.isOpen())
        return fail(error, QStringLiteral("文件已损坏或不是Excel文件"));
    // workbook.xml and its relationships part are required; a missing one fails with a damage
    // message naming it.
    const auto workbook = readPart(zip, QStringLiteral("xl/workbook.xml"), budget, true);
    if (!workbook)
        return fail(error, budget.error);
    const auto rels = readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), budget, true);
    if (!rels)
        return fail(error, budget.error);

    QString relId;
    bool date1904 = false;
    {
        QString first;
        QXmlStreamReader xml(*workbook);
        // Stops at the sheet named PreferredSheet and remembers the first sheet's id as the
        // fallback until then. Only a workbookPr seen before the stopping point sets the 1904
        // flag.
        while (!xml.atEnd() && relId.isEmpty()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QString v = attribute(xml, QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet")) {
                // The local name id matches the sheet's relationship id, which is looked up below
                // in the relationships part.
                const QString id = attribute(xml, QLatin1String("id"));
                if (first.isEmpty())
                    first = id;
                if (attribute(xml, QLatin1String("name")) == PreferredSheet)
                    relId = id;
            }
        }
        if (relId.isEmpty())
            relId = first;
    }
    if (relId.isEmpty())
        return fail(error, QStringLiteral("文件中没有工作表"));
    QString target;
    {
        QXmlStreamReader xml(*rels);
        // Finds the Relationship with that Id and takes its Target, which partPath then resolves.
        while (!xml.atEnd() && target.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")
                && attribute(xml, QLatin1String("Id")) == relId)
                target = attribute(xml, QLatin1String("Target"));
        }
    }
    const QString sheetPart = partPath(target);
    // An empty target and a target naming no zip entry both fail with the same message.
    if (target.isEmpty() || !zip.has(sheetPart))
        return fail(error, QStringLiteral("文件已损坏（找不到工作表）"));

    // Shared strings and styles are optional. Both are read whole and counted in the same inflated
    // and text budgets as the sheet.
    const auto stringsXml = readPart(zip, QStringLiteral("xl/sharedStrings.xml"), budget, false);
    if (!stringsXml)
        return fail(error, budget.error);
    const std::optional<QStringList> strings = sharedStrings(*stringsXml, budget);
    if (!strings)
        return fail(error, budget.error);
    const auto stylesXml = readPart(zip, QStringLiteral("xl/styles.xml"), budget, false);
    if (!stylesXml)
        return fail(error, budget.error);
    const QList<NumberStyle> styles = cellStyles(*stylesXml);

    // The sheet is streamed: only its cells are kept.
    auto part = zip.open(sheetPart, budget);
    if (!part)
        return fail(error, QStringLiteral("文件已损坏（工作表读不出来）"));
    Sheet sheet;
    // The XML reader pulls from ZipPart as it parses, so the sheet part is never held whole.
    QXmlStreamReader xml(part.get());
    qint64 row = 0; // 1-based; 0 before the first row
    qint64 col = 0;
    qint64 elements = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Every start element counts against maxElements, including those nested in cells.
        if (++elements > budget.limits.maxElements)
            return fail(error, QStringLiteral("工作表的内容超过了上限（%1个元素）").arg(budget.limits.maxElements));
        if (xml.name() == QLatin1String("row")) {
            const qint64 r = rowNumber(attribute(xml, QLatin1String("r")));
            // A readable r sets the row, and an unreadable one becomes 1 << 40 for checkRow to
            // refuse. A missing r, or r=0, means the row after the previous one, so rows r=3,
            // none, r=7 become 3, 4, 7.
            row = r > 0 ? r : (r < 0 ? qint64(1) << 40 : row + 1);
            if (!budget.checkRow(row))
                return fail(error, budget.error);
            // The column resets, so cells without a reference count from column A in each row.
            col = 0;
        } else if (xml.name() == QLatin1String("c")) {
            // These are the defaults for a cell without r: the current row (1 if no row element
            // came before) and the column after the last cell. After C5, a bare cell is D5.
            qint64 r = std::max<qint64>(row, 1);
            qint64 c = col + 1;
            const QString ref = attribute(xml, QLatin1String("r"));
            // An explicit reference overrides both defaults. A reference that does not parse fails
            // as damage, quoted up to 20 characters.
            if (!ref.isEmpty() && !cellReference(ref, r, c))
                return fail(error, QStringLiteral("文件已损坏（单元格位置“%1”无效）").arg(ref.left(20)));
            if (!budget.checkRow(r) || !budget.checkColumn(c))
                return fail(error, budget.error);
            // The next cell without r continues from this column, even when the reference jumped
            // ahead.
            col = c;
            const QString type = attribute(xml, QLatin1String("t"));
            // A missing or unreadable s gives 0, the first cell style.
            const int style = attribute(xml, QLatin1String("s")).toInt();
            QString value;
            bool inlineText = false;
            // Reads up to the cell's end tag, keeping the last v or inline is text; nested
            // elements count against the element limit as well.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && ++elements > budget.limits.maxElements)
                    return fail(error, QStringLiteral("工作表的内容超过了上限（%1个元素）").arg(budget.limits.maxElements));
                if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                    value = richText(xml);
                    inlineText = true;
                } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                    break;
                }
            }
            const QString where = QStringLiteral("第%1行%2列").arg(r).arg(columnName(int(c - 1)));
            Cell cell;
            // Type s holds an index into the shared strings. Without a value the cell stays Empty
            // and is dropped.
            if (type == QLatin1String("s") && value.isEmpty()) {
                // A styled cell without a value: empty.
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                // The index must fall inside the table read earlier; otherwise the file is refused
                // with the cell's position.
                if (!ok || i < 0 || i >= strings->size())
                    return fail(error, QStringLiteral("文件已损坏（%1的文字找不到）").arg(where));
                cell = {Cell::Kind::Text, strings->at(i)};
            } else if (type == QLatin1String("inlineStr") || inlineText || type == QLatin1String("str")
                       || type == QLatin1String("e")) {
                cell = {Cell::Kind::Text, value};
            } else if (type == QLatin1String("b")) {
                // Booleans become TRUE or FALSE, and any value other than 1 reads as FALSE.
                cell = {Cell::Kind::Text, value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (!ok || !std::isfinite(d))
                    return fail(error, QStringLiteral("%1不是有效的数字").arg(where));
                // An s outside the style list falls back to a plain number style.
                const NumberStyle shown = style >= 0 && style < styles.size() ? styles.at(style) : NumberStyle();
                if (shown.date) {
                    const std::optional<QString> date = serialDate(d, date1904);
                    if (!date)
                        return fail(error, QStringLiteral("%1的日期超出了日历的范围").arg(where));
                    cell = {Cell::Kind::Date, *date};
                } else {
                    QString text = numberText(d);
                    // Padding applies only to non-negative integers shorter than the width: 123
                    // under 000000 becomes 000123, while 12.5 and -3 keep their text.
                    if (shown.zeroPad > 0 && d >= 0 && d == std::floor(d) && text.size() < shown.zeroPad)
                        text = text.rightJustified(shown.zeroPad, u'0');
                    cell = {Cell::Kind::Number, text};
                }
            }
            if (cell.kind == Cell::Kind::Empty)
                continue;
            if (!budget.addCell() || !budget.addText(cell.text.size()))
                return fail(error, budget.error);
            // Converted to the 0-based coordinates that Sheet uses.
            sheet.put(int(r - 1), int(c - 1), std::move(cell));
        }
    }
    // An over-budget read or a too-long run reports the budget's own message. Any other read
    // failure or XML error is reported as damage to the sheet.
    if (part->overBudget() || (part->failed() && !budget.error.isEmpty()))
        return fail(error, budget.error);
    if (xml.hasError() || part->failed())
        return fail(error, QStringLiteral("文件已损坏（工作表：%1）").arg(part->failed() ? QStringLiteral("解压失败") : xml.errorString()));
    sheet.finish();
    return sheet;
}

} // namespace

std::optional<Sheet> readSheet(const QString &path, QString *error, const Limits &limits)
{
    // Only out-of-memory is caught here. The readers return nullopt with a message for every bad
    // file they detect.
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("文件打不开（不存在或没有读的权限）"));
        // The size limit is checked on the file before any content is read.
        if (file.size() > limits.maxFileBytes)
            return fail(error, QStringLiteral("文件太大（超过%1 MB）").arg(limits.maxFileBytes >> 20));
        // The first eight bytes choose the reader, whatever the extension. The file is closed
        // again because each reader opens the path itself.
        const QByteArray magic = file.read(8);
        file.close();
        // One Budget per read, so every limit applies to this file alone.
        Budget budget(limits);
        // A file that starts as a zip archive goes to the .xlsx reader, the eight-byte signature
        // below goes to the .xls reader, and anything else is refused.
        if (magic.startsWith("PK\x03\x04"))
            return readXlsx(path, error, budget);
        if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
            return readXls(path, error, budget);
        return fail(error, QStringLiteral("文件不是Excel文件（.xls或.xlsx）"));
    } catch (const std::bad_alloc &) {
        return fail(error, QStringLiteral("内存不足，文件读不完"));
    }
}

} // namespace BatchImport
