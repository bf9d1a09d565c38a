#pragma once

#include "core/money.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <iterator>
#include <memory>

class Dataset;
class RowStore;
class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

// A small banded report engine. A Report describes bands of items in
// millimetres; layOut() walks the data once to break it into pages and keeps
// of each page only which rows it holds. A page becomes drawing commands
// (what text, which line, at which place) only when it is read, and those are
// painted on any paint device: the preview, a printer or a PDF file. So a
// report of any length costs its rows and a few bytes a page, and printing
// lays out, paints and drops one page at a time.
namespace Rpt {

// Millimetres from a length in pixels at 96 dots per inch (the list forms are
// drawn in such pixels).
constexpr double px(double pixels) { return pixels * 25.4 / 96.0; }

// A font in points by family name, for instance font(SongTi, 10, true).
inline const QString SongTi = QStringLiteral("Noto Serif CJK SC");  // 宋体
inline const QString HeiTi = QStringLiteral("Noto Sans CJK SC");    // 黑体
QFont font(const QString &family, double points, bool bold = false);
// A font whose size is given in pixels at 96 dpi ("13-pixel font").
QFont pixelFont(const QString &family, double pixels, bool bold = false);

enum class BandKind {
    Title,        // once, at the top of the first page
    PageHeader,   // top of every page
    ColumnHeader, // below the page header on every page
    Detail,       // once per record, in the data's current order
    Summary,      // once after the last record
    PageFooter,   // bottom of every page, the last one included
};

enum class ItemKind {
    Label,      // fixed caption, changeable at run time
    DataText,   // the text of one field of the current record
    Sum,        // the exact sum of a number field over all records
    PageNumber, // the page number after a prefix held in `text`
    HLine,      // a line along the top of `rect` (height ignored)
    VLine,      // a line along the left of `rect` (width ignored)
    Frame,      // lines along the top and the bottom of `rect`
};

struct Item
{
    ItemKind kind = ItemKind::Label;
    QString name;      // QRL1, QRD1, e1 ...
    QRectF rect;       // millimetres from the band's top left corner
    QString text;      // caption; prefix of the page number
    QString suffix;    // what follows the page number
    QString field;     // DataText and Sum
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QFont font;        // unset: the report's base font
    bool hasFont = false;
    QColor color = Qt::black;
    double lineWidth = 0.2; // millimetres, for lines
};

struct Band
{
    BandKind kind = BandKind::Detail;
    double height = 0; // millimetres
    QList<Item> items;

    Item &add(const Item &item) { items.append(item); return items.last(); }
};

// The rows a report walks: an indexable list of records read by field name.
class DataSource
{
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual QString text(int row, const QString &field) const = 0;
    virtual Money money(int row, const QString &field) const = 0;
    // A copy sharing the rows, which a laid-out report keeps to lay its pages
    // out when they are read.
    virtual std::shared_ptr<const DataSource> share() const = 0;
};

// Rows held as plain values (receipts, tests).
class ListSource : public DataSource
{
public:
    explicit ListSource(QStringList fields = {}) : m_fields(std::move(fields)) {}
    void setFields(const QStringList &fields) { m_fields = fields; }
    void addRow(const QStringList &texts) { m_rows.append(texts); }
    int rowCount() const override { return int(m_rows.size()); }
    QString text(int row, const QString &field) const override;
    Money money(int row, const QString &field) const override;
    std::shared_ptr<const DataSource> share() const override;

private:
    QStringList m_fields;
    QList<QStringList> m_rows;
};

// A snapshot of a shared query's rows in its current order, read by index so
// that its current row and every grid bound to it are left alone. Only the
// named fields are kept, compactly (a fixed cell a value and the texts in one
// buffer), and copies share them.
class DatasetSource : public DataSource
{
public:
    DatasetSource(Dataset &dataset, const QStringList &fields);
    int rowCount() const override { return m_rowCount; }
    QString text(int row, const QString &field) const override;
    Money money(int row, const QString &field) const override;
    std::shared_ptr<const DataSource> share() const override;

private:
    QStringList m_fields;
    int m_rowCount = 0;
    std::shared_ptr<const RowStore> m_rows;
};

// One drawing command of a laid-out page, in millimetres from the page's top
// left corner (margins included).
struct Command
{
    enum class Kind { Text, Line };
    Kind kind = Kind::Text;
    QString name;  // the item that produced it
    QRectF rect;   // Text
    QLineF line;   // Line
    QString text;
    QFont font;
    Qt::Alignment align;
    QColor color;
    double lineWidth = 0.2;
};

struct Page
{
    QList<Command> commands;

    // Texts of the page in drawing order (for tests and checks).
    QStringList texts() const;
    // The text commands of the item `name` on this page.
    QList<Command> find(const QString &name) const;
};

struct Pager;

// The pages of a laid-out report, read like a list. Each page read is laid
// out anew from the rows it holds and handed out by value; nothing of it is
// kept. Copies share the rows.
class PageList
{
public:
    int size() const;
    int count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    // Page i (0-based); an empty page outside 0 ... size() - 1.
    Page at(int i) const;
    Page value(int i) const { return at(i); }
    Page operator[](int i) const { return at(i); }
    Page first() const { return at(0); }
    Page last() const { return at(size() - 1); }

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Page;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Page;
        const_iterator() = default;
        const_iterator(const PageList *list, int i) : m_list(list), m_i(i) {}
        Page operator*() const { return m_list->at(m_i); }
        const_iterator &operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++m_i; return old; }
        bool operator==(const const_iterator &other) const { return m_i == other.m_i; }

    private:
        const PageList *m_list = nullptr;
        int m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    friend class Report;
    std::shared_ptr<const Pager> m_pager;
};

// The paper a form is made for, which decides the sheet it prints on.
enum class Paper {
    Own,            // its own page size (the list forms: A4)
    Roll,           // a receipt roll: the roll's width, as long as its content
    ContinuousForm, // the 241 mm continuous form, or the printer's paper scaled
};

// A report laid out into pages.
struct Rendered
{
    QString title;     // the print job's name
    QSizeF paperMm;    // page size in millimetres, as oriented
    QPageLayout layout;
    Paper paper = Paper::Own;
    bool printerPaper = false; // print on the paper the operator set up
    PageList pages;

    int pageCount() const { return pages.size(); }
};

class Report
{
public:
    QString title = QStringLiteral("打印预览");
    QSizeF paperMm{210, 297}; // portrait width x height
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};
    QFont baseFont = font(SongTi, 10);
    // A Roll report is one page as long as its content: paperMm gives its
    // width (its height is ignored).
    Paper paper = Paper::Own;
    bool printerPaper = false;
    QList<Band> bands;

    Band &band(BandKind kind);          // creates it when missing
    const Band *findBand(BandKind kind) const;
    // The first item of that name in any band, or nullptr.
    Item *item(const QString &name);
    // Sets a label's caption; false when there is no such item.
    bool setText(const QString &name, const QString &text);
    bool setField(const QString &name, const QString &field);
    bool setColor(const QString &name, const QColor &color);

    // Width and height of the printable area, in millimetres.
    QSizeF bodyMm() const;
    QPageLayout pageLayout() const;
    // Every field a DataText or Sum item reads.
    QStringList fields() const;

    // Breaks the data into pages (the report and the data are kept by the
    // result, the data shared). `progress` is told of each page as it is
    // broken off (its number) and of the share of records done, in percent.
    Rendered layOut(const DataSource &data,
                    const std::function<void(int page, int percent)> &progress = {}) const;
};

// The width of a text as paintPage draws it, in millimetres.
double textWidthMm(const QString &text, const QFont &font);
// A text wider than its box: shrunk down to MinShrink of its size, then cut
// with "…", so that it never runs into the next column; or, when it must
// print whole (a page number), its box grows away from its aligned side.
inline constexpr double MinShrink = 0.8;
void fitText(Command &command, bool mayShorten);

// Paints one page with its top left corner at the painter's origin, `dotsPerMm`
// device pixels to a millimetre.
void paintPage(QPainter &painter, const Page &page, double dotsPerMm);

// How a form's pages land on a sheet: as designed when the form's body lies
// inside the sheet's printable area; otherwise scaled down (never up) to fit
// it and moved to its top left corner, so that nothing is cut.
struct Placement
{
    double scale = 1;
    QPointF offsetMm; // where the form page's top left corner lands
};
Placement placement(const Rendered &report, const QSizeF &sheetMm, const QMarginsF &printableMarginsMm);

// The common receipt roll, when the shop has set no width.
inline constexpr double DefaultRollMm = 58;
// The sheet a report prints on, given what the printer offers: a list form on
// its own page; a receipt on the roll's width (`rollWidthMm`, 0 for the
// default roll) and its own length; a full-size form on a 241 mm wide paper
// of the printer when it has one, otherwise on the printer's default paper.
QPageSize sheetFor(const Rendered &report, const QList<QPageSize> &printerSizes, const QPageSize &printerDefault,
                   double rollWidthMm = 0);

// Prints every page on a printer (or a PDF printer), one page laid out at a
// time, on the sheet sheetFor() chooses (unless the operator set the paper up)
// and inside the printer's printable area.
bool printOn(const Rendered &report, QPrinter &printer, QString *error = nullptr, double rollWidthMm = 0);
// Writes every page into a PDF file, one page laid out at a time, on the
// form's own page size.
bool writePdf(const Rendered &report, const QString &path, QString *error = nullptr);
// The same on a given sheet whose edges the printer cannot reach by the
// given margins: what a printer of that paper gets.
bool writePdf(const Rendered &report, const QString &path, const QSizeF &sheetMm, const QMarginsF &printableMarginsMm,
              QString *error = nullptr);

// The machine's printers. Tests replace the answers.
namespace Printers {
// True when a default printer is installed.
bool available();
// Test seam: answers available() while set; empty restores the real check.
void setAvailableHandler(std::function<bool()> handler);

// Where a report goes.
struct Destination
{
    QString printer;        // a printer of the print service; empty: the default printer
    bool ask = false;       // the print dialog chooses the printer each time
    double rollWidthMm = 0; // the receipt roll's width; 0: the common roll
};

// What became of a print, in plain words for the operator.
struct Outcome
{
    bool ok = false;
    QString error; // why nothing was printed
    QString note;  // printed, but worth saying (a stopped printer holds the job)
    int job = 0;   // the print service's job number, when known
    explicit operator bool() const { return ok; }
};

// Prints on the destination's printer after asking the print service that it
// is there and takes jobs, and finds the job in its queue afterwards (Qt
// reports neither).
Outcome print(const Rendered &report, const Destination &destination, QWidget *parent = nullptr);
// Prints on a printer prepared by a setup dialog.
bool print(const Rendered &report, QPrinter &printer, QString *error = nullptr);
// Test seam: receives every report sent to a printer instead of the printer;
// returns whether "printing" worked, filling the error text otherwise.
using PrintHandler = std::function<bool(const Rendered &, QString *error)>;
void setPrintHandler(PrintHandler handler);
} // namespace Printers

} // namespace Rpt
