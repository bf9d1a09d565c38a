// Reading the sheet "Sheet1" of an .xls file (freexl) or an .xlsx file (libzip
// and the XML inside it).
#include "import.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>
#include <freexl.h>
#include <zip.h>

#include <cmath>

namespace BatchImport {
namespace {

const QString SheetName = QStringLiteral("Sheet1");

QString numberText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

void put(Sheet &sheet, int row, int col, Cell cell)
{
    if (row < 0 || col < 0 || cell.kind == Cell::Kind::Empty)
        return;
    while (sheet.size() <= row)
        sheet.append(QList<Cell>());
    QList<Cell> &r = sheet[row];
    while (r.size() <= col)
        r.append(Cell());
    r[col] = std::move(cell);
}

std::optional<Sheet> fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// --- .xls ---------------------------------------------------------------

std::optional<Sheet> readXls(const QString &path, QString *error)
{
    const void *handle = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (freexl_open(file.constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return fail(error, QStringLiteral("not a readable .xls file"));
    }
    struct Closer
    {
        const void *h;
        ~Closer() { freexl_close(h); }
    } closer{handle};

    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return fail(error, QStringLiteral("no sheets"));
    int index = -1;
    for (unsigned int i = 0; i < count && index < 0; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) == FREEXL_OK && name
            && QString::fromUtf8(name) == SheetName)
            index = int(i);
    }
    if (index < 0)
        return fail(error, QStringLiteral("no sheet \"Sheet1\""));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle, (unsigned short)index) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        return fail(error, QStringLiteral("unreadable sheet"));

    Sheet sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                return fail(error, QStringLiteral("unreadable cell"));
            Cell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell = {Cell::Kind::Number, QString::number(v.value.int_value)};
                break;
            case FREEXL_CELL_DOUBLE:
                cell = {Cell::Kind::Number, numberText(v.value.double_value)};
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell = {Cell::Kind::Text, QString::fromUtf8(v.value.text_value)};
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cell = {Cell::Kind::Date, QString::fromUtf8(v.value.text_value)};
                break;
            default:
                break;
            }
            put(sheet, int(r), int(c), std::move(cell));
        }
    }
    return sheet;
}

// --- .xlsx --------------------------------------------------------------

class Zip
{
public:
    explicit Zip(const QString &path)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    }
    ~Zip()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }

    std::optional<QByteArray> read(const QString &name) const
    {
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        if (st.size > 512u * 1024u * 1024u)
            return std::nullopt;
        zip_file_t *f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            return std::nullopt;
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = data.isEmpty() ? 0 : zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size))
            return std::nullopt;
        return data;
    }

private:
    zip_t *m_zip = nullptr;
};

// "xl/" + a relationship target, or the target itself when it is absolute.
QString partPath(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString t = target;
    while (t.startsWith(QLatin1String("./")))
        t = t.mid(2);
    return QStringLiteral("xl/") + t;
}

QString attribute(const QXmlStreamReader &xml, QLatin1String name)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return {};
}

// The text of an <si> or <is> element, without phonetic runs.
QString richText(QXmlStreamReader &xml)
{
    QString out;
    const QString end = xml.name().toString();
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

QStringList sharedStrings(const QByteArray &data)
{
    QStringList out;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            out << richText(xml);
    }
    return out;
}

// Whether a number format shows a date or time.
bool isDateFormat(const QString &code)
{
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
        else if (bracket == 0 && QStringLiteral("ymdhsYMDHS").contains(c))
            return true;
    }
    return false;
}

// For each cell style index: whether it formats numbers as dates.
QList<bool> dateStyles(const QByteArray &data)
{
    QHash<int, bool> custom;
    QList<bool> out;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                custom.insert(attribute(xml, QLatin1String("numFmtId")).toInt(),
                              isDateFormat(attribute(xml, QLatin1String("formatCode"))));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = attribute(xml, QLatin1String("numFmtId")).toInt();
                const bool builtInDate = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
                out << custom.value(id, builtInDate);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return out;
}

QString serialDate(double serial)
{
    const double days = std::floor(serial);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    const int seconds = int(std::lround((serial - days) * 86400.0));
    if (seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' '
           + QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss"));
}

// "BC12" -> column 54, row 11 (0-based); false when it is no reference.
bool cellReference(const QString &ref, int &row, int &col)
{
    int i = 0;
    int c = 0;
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1)
        return false;
    row = r - 1;
    col = c - 1;
    return true;
}

std::optional<Sheet> readXlsx(const QString &path, QString *error)
{
    Zip zip(path);
    if (!zip.isOpen())
        return fail(error, QStringLiteral("not a readable .xlsx file"));
    const auto workbook = zip.read(QStringLiteral("xl/workbook.xml"));
    const auto rels = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !rels)
        return fail(error, QStringLiteral("not a spreadsheet"));

    QString relId;
    {
        QXmlStreamReader xml(*workbook);
        while (!xml.atEnd() && relId.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")
                && attribute(xml, QLatin1String("name")) == SheetName)
                relId = attribute(xml, QLatin1String("id"));
        }
    }
    if (relId.isEmpty())
        return fail(error, QStringLiteral("no sheet \"Sheet1\""));
    QString target;
    {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd() && target.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")
                && attribute(xml, QLatin1String("Id")) == relId)
                target = attribute(xml, QLatin1String("Target"));
        }
    }
    const auto sheetXml = target.isEmpty() ? std::nullopt : zip.read(partPath(target));
    if (!sheetXml)
        return fail(error, QStringLiteral("the sheet \"Sheet1\" is missing"));
    const QStringList strings = sharedStrings(zip.read(QStringLiteral("xl/sharedStrings.xml")).value_or(QByteArray()));
    const QList<bool> dates = dateStyles(zip.read(QStringLiteral("xl/styles.xml")).value_or(QByteArray()));

    Sheet sheet;
    QXmlStreamReader xml(*sheetXml);
    int row = -1;
    int col = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = attribute(xml, QLatin1String("r")).toInt(&ok);
            row = ok && r >= 1 ? r - 1 : row + 1;
            col = -1;
        } else if (xml.name() == QLatin1String("c")) {
            int r = row;
            int c = col + 1;
            const QString ref = attribute(xml, QLatin1String("r"));
            if (!ref.isEmpty() && !cellReference(ref, r, c))
                return fail(error, QStringLiteral("bad cell reference"));
            col = c;
            const QString type = attribute(xml, QLatin1String("t"));
            const int style = attribute(xml, QLatin1String("s")).toInt();
            QString value;
            bool inlineText = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                    value = richText(xml);
                    inlineText = true;
                } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                    break;
                }
            }
            Cell cell;
            if (type == QLatin1String("s") && value.isEmpty()) {
                // A styled cell without a value: empty.
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || i >= strings.size())
                    return fail(error, QStringLiteral("bad shared string"));
                cell = {Cell::Kind::Text, strings.at(i)};
            } else if (type == QLatin1String("inlineStr") || inlineText || type == QLatin1String("str")
                       || type == QLatin1String("e")) {
                cell = {Cell::Kind::Text, value};
            } else if (type == QLatin1String("b")) {
                cell = {Cell::Kind::Text, value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (!ok || !std::isfinite(d))
                    return fail(error, QStringLiteral("bad number"));
                if (style >= 0 && style < dates.size() && dates.at(style))
                    cell = {Cell::Kind::Date, serialDate(d)};
                else
                    cell = {Cell::Kind::Number, numberText(d)};
            }
            put(sheet, r, c, std::move(cell));
        }
    }
    if (xml.hasError())
        return fail(error, QStringLiteral("broken sheet: ") + xml.errorString());
    return sheet;
}

} // namespace

std::optional<Sheet> readSheet1(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot open the file"));
    const QByteArray magic = file.read(8);
    file.close();
    if (magic.startsWith("PK\x03\x04"))
        return readXlsx(path, error);
    if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return readXls(path, error);
    return fail(error, QStringLiteral("not a spreadsheet"));
}

} // namespace BatchImport
