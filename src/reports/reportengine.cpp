/*
 * A banded report engine: a Report holds bands of items measured in millimetres. layOut uses only
 * band heights to plan which rows fall on each page; a page's commands are built only when
 * PageList::at asks for it, through Pager::page and Placer, reading a shared copy of the data.
 * paintPage draws the commands in twips scaled to the device. printOn and writePdf choose a sheet,
 * compute a Placement that shifts or shrinks the body into the printable area, and paint each
 * page. Printers::print resolves the printer, checks it with the print service, prints and then
 * confirms the job arrived.
 */
#include "reportengine.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "db/dataset.h"
#include "db/rowstore.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrintDialog>
#include <QPrinterInfo>

#include "printservice.h"
#include "widgets/modal.h"

namespace Rpt {

namespace {

// Painting works in twips (1/1440 inch) so that fonts can be given exact
// integer pixel sizes (a point is 20 twips) and then scaled to the device.
constexpr double TwipsPerMm = 1440.0 / 25.4;

} // namespace

QFont font(const QString &family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    // Without hinting, glyph widths follow the size instead of snapping to the pixel grid, which
    // keeps measurement and painting in step.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont pixelFont(const QString &family, double pixels, bool bold)
{
    // Pixels at 96 per inch become points: 16 px gives 12 pt.
    return font(family, pixels * 72.0 / 96.0, bold);
}

// ---------------------------------------------------------------- sources

QString ListSource::text(int row, const QString &field) const
{
    // An unknown field or a row out of range gives empty text rather than an error.
    const int c = m_fields.indexOf(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows[row].value(c);
}

Money ListSource::money(int row, const QString &field) const
{
    const QString t = text(row, field);
    // Blank text gives the default Money instead of being parsed.
    return t.trimmed().isEmpty() ? Money() : Money::parse(t);
}

std::shared_ptr<const DataSource> ListSource::share() const
{
    return std::make_shared<ListSource>(*this); // the rows are shared until written
}

DatasetSource::DatasetSource(Dataset &dataset, const QStringList &fields) : m_fields(fields)
{
    // A closed dataset leaves the source without rows.
    if (!dataset.isOpen())
        return;
    // The rows are read in the query's current order by index, which leaves
    // its current row and every grid bound to it alone.
    QList<int> cols;
    for (const QString &f : fields)
        cols.append(f.isEmpty() ? -1 : dataset.columnIndex(f));
    m_rowCount = dataset.recordCount();
    // With no fields the row count is kept but no rows are stored, so every text and money read
    // returns empty.
    if (cols.isEmpty())
        return;
    auto rows = std::make_shared<RowStore>();
    rows->reset(int(cols.size()));
    rows->reserve(m_rowCount);
    // One buffer is reused for every row.
    std::vector<SqlValue> values(cols.size());
    for (int r = 0; r < m_rowCount; ++r) {
        for (int i = 0; i < cols.size(); ++i)
            values[i] = cols[i] < 0 ? SqlValue() : dataset.valueAt(r, cols[i]);
        rows->appendRow(values);
    }
    m_rows = std::move(rows);
}

QString DatasetSource::text(int row, const QString &field) const
{
    const int c = m_fields.indexOf(field);
    if (!m_rows || c < 0)
        return {};
    return m_rows->value(row, c).toText();
}

Money DatasetSource::money(int row, const QString &field) const
{
    const int c = m_fields.indexOf(field);
    if (!m_rows || c < 0)
        return Money();
    const SqlValue v = m_rows->value(row, c);
    // Blank text counts as the default Money, as in ListSource.
    return v.isText() && v.textPtr()->trimmed().isEmpty() ? Money() : v.toMoney();
}

std::shared_ptr<const DataSource> DatasetSource::share() const
{
    return std::make_shared<DatasetSource>(*this);
}

// ---------------------------------------------------------------- pages

QStringList Page::texts() const
{
    QStringList out;
    for (const Command &c : commands)
        if (c.kind == Command::Kind::Text)
            out.append(c.text);
    return out;
}

QList<Command> Page::find(const QString &name) const
{
    QList<Command> out;
    for (const Command &c : commands)
        if (c.kind == Command::Kind::Text && c.name == name)
            out.append(c);
    return out;
}

// ---------------------------------------------------------------- report

Band &Report::band(BandKind kind)
{
    // Returns the first band of that kind, appending an empty one when none exists.
    for (Band &b : bands)
        if (b.kind == kind)
            return b;
    Band b;
    b.kind = kind;
    bands.append(b);
    return bands.last();
}

const Band *Report::findBand(BandKind kind) const
{
    for (const Band &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// Returns the first item with the name, searching bands in order; a later item with the same name
// is never found by it.
Item *Report::item(const QString &name)
{
    for (Band &b : bands)
        for (Item &i : b.items)
            if (i.name == name)
                return &i;
    return nullptr;
}

bool Report::setText(const QString &name, const QString &text)
{
    Item *i = item(name);
    if (!i)
        return false;
    i->text = text;
    return true;
}

bool Report::setField(const QString &name, const QString &field)
{
    Item *i = item(name);
    if (!i)
        return false;
    i->field = field;
    return true;
}

bool Report::setColor(const QString &name, const QColor &color)
{
    Item *i = item(name);
    if (!i)
        return false;
    i->color = color;
    return true;
}

QSizeF Report::bodyMm() const
{
    // Landscape swaps the sides: 210 x 297 paper in landscape with 10 mm margins all round gives a
    // 277 x 190 body.
    const QSizeF paper = orientation == QPageLayout::Portrait ? paperMm : paperMm.transposed();
    return {paper.width() - marginsMm.left() - marginsMm.right(),
            paper.height() - marginsMm.top() - marginsMm.bottom()};
}

QPageLayout Report::pageLayout() const
{
    // ExactMatch keeps the custom size from being snapped to a nearby standard one.
    const QPageSize size(paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, orientation, marginsMm, QPageLayout::Millimeter, QMarginsF());
}

QStringList Report::fields() const
{
    // The fields that data items and sums read, each once, in first-seen order.
    QStringList out;
    for (const Band &b : bands)
        for (const Item &i : b.items)
            if ((i.kind == ItemKind::DataText || i.kind == ItemKind::Sum) && !i.field.isEmpty()
                && !out.contains(i.field))
                out.append(i.field);
    return out;
}

namespace {

// The font as paintPage sets it: its size in twips.
QFont paintedFont(const QFont &font, double points)
{
    QFont f = font;
    // Points times 20 give the twip size used as the pixel size: 9 pt becomes 180 px, which
    // paintPage later scales to the device.
    f.setPixelSize(qMax(1, qRound(points * 20.0)));
    return f;
}

} // namespace

double textWidthMm(const QString &text, const QFont &font)
{
    const double points = font.pointSizeF();
    if (points <= 0)
        return 0;
    // Measured at the painted twip size, then divided by twips per millimetre, so 1440 units give
    // 25.4 mm.
    return QFontMetricsF(paintedFont(font, points)).horizontalAdvance(text) / TwipsPerMm;
}

void fitText(Command &c, bool mayShorten)
{
    const double points = c.font.pointSizeF();
    const double room = c.rect.width();
    const double need = textWidthMm(c.text, c.font);
    // Nothing changes when the text already fits, or the font size or box width is not positive.
    if (points <= 0 || room <= 0 || need <= room)
        return;
    if (!mayShorten) {
        // Printed whole: the box grows away from the side it keeps.
        if (c.align & Qt::AlignRight)
            c.rect.setLeft(c.rect.right() - need);
        else if (c.align & Qt::AlignHCenter)
            c.rect.adjust(-(need - room) / 2, 0, (need - room) / 2, 0);
        else
            c.rect.setRight(c.rect.left() + need);
        return;
    }
    // A little smaller first, in whole twips so that the painted size is no
    // larger; what still does not fit is cut with an ellipsis.
    const double smallest = points * MinShrink;
    // The first try scales by room over need, floored to a twip: 10 pt with room 18 and need 20
    // gives 9.0 pt. It then steps down 0.05 pt until the text fits or the MinShrink limit is
    // reached.
    double size = std::floor(points * room / need * 20.0) / 20.0;
    for (; size > smallest; size -= 0.05) {
        c.font.setPointSizeF(size);
        if (textWidthMm(c.text, c.font) <= room)
            return;
    }
    // At the smallest size, text still too wide is elided on the right, measured at that painted
    // size against the room in twips.
    c.font.setPointSizeF(smallest);
    if (textWidthMm(c.text, c.font) <= room)
        return;
    const QFontMetricsF fm(paintedFont(c.font, smallest));
    c.text = fm.elidedText(c.text, Qt::ElideRight, room * TwipsPerMm);
}

namespace {

struct Placer
{
    const Report &report;
    const DataSource &data;
    QHash<QString, Money> &sums;
    double left = 0;

    // Cached per field in the map shared by every page of one layout, so each sum covers all rows
    // and is computed once.
    Money sum(const QString &field)
    {
        auto it = sums.constFind(field);
        if (it != sums.constEnd())
            return *it;
        Money total;
        for (int r = 0; r < data.rowCount(); ++r)
            total += data.money(r, field);
        sums.insert(field, total);
        return total;
    }

    void place(Page &page, const Band &band, double top, int row, int pageNumber)
    {
        for (const Item &i : band.items) {
            // Item rectangles are relative to their band, so they are shifted by the left margin
            // and the band's top.
            const QRectF r = i.rect.translated(left, top);
            Command c;
            c.name = i.name;
            c.color = i.color;
            c.lineWidth = i.lineWidth;
            switch (i.kind) {
            case ItemKind::HLine:
                c.kind = Command::Kind::Line;
                c.line = QLineF(r.left(), r.top(), r.right(), r.top());
                page.commands.append(c);
                continue;
            case ItemKind::VLine:
                c.kind = Command::Kind::Line;
                c.line = QLineF(r.left(), r.top(), r.left(), r.bottom());
                page.commands.append(c);
                continue;
            // A frame paints only its top and bottom edges.
            case ItemKind::Frame:
                c.kind = Command::Kind::Line;
                c.line = QLineF(r.left(), r.top(), r.right(), r.top());
                page.commands.append(c);
                c.line = QLineF(r.left(), r.bottom(), r.right(), r.bottom());
                page.commands.append(c);
                continue;
            case ItemKind::Label:
                c.text = i.text;
                break;
            case ItemKind::DataText:
                // Bands other than the detail are placed with row -1, so data items in them print
                // nothing.
                c.text = row >= 0 ? data.text(row, i.field) : QString();
                break;
            case ItemKind::Sum: {
                const Money s = sum(i.field);
                // An invalid sum prints nothing.
                c.text = s.isValid() ? s.toShort() : QString();
                break;
            }
            case ItemKind::PageNumber:
                c.text = i.text + QString::number(pageNumber) + i.suffix;
                break;
            }
            // Empty text produces no command, so texts() and find() never see empty entries.
            if (c.text.isEmpty())
                continue;
            c.kind = Command::Kind::Text;
            c.rect = r;
            c.align = i.align;
            c.font = i.hasFont ? i.font : report.baseFont;
            // Page numbers are never shrunk or elided; their box grows instead.
            fitText(c, i.kind != ItemKind::PageNumber);
            page.commands.append(c);
        }
    }
};

} // namespace

// What a page holds: a run of records and, on the last page, the summary.
struct PagePlan
{
    int firstRow = 0;
    int rows = 0;
    bool summary = false;
};

// A report broken into pages, with the rows it reads.
struct Pager
{
    Report report;
    std::shared_ptr<const DataSource> data;
    std::vector<PagePlan> plans;
    // mutable so the const page() can fill the cache.
    mutable QHash<QString, Money> sums; // filled when a page shows one

    Page page(int index) const;
};

Page Pager::page(int index) const
{
    Page page;
    // An index out of range gives an empty page.
    if (index < 0 || index >= int(plans.size()))
        return page;
    const PagePlan &plan = plans[size_t(index)];
    const int number = index + 1;
    Placer placer{report, *data, sums, report.marginsMm.left()};
    const Band *footer = report.findBand(BandKind::PageFooter);
    double y = report.marginsMm.top();
    const Band *titleBand = report.findBand(BandKind::Title);
    // The title prints only on the first page, above the page and column headers, which repeat on
    // every page.
    if (index == 0 && titleBand) {
        placer.place(page, *titleBand, y, -1, 1);
        y += titleBand->height;
    }
    for (BandKind kind : {BandKind::PageHeader, BandKind::ColumnHeader}) {
        if (const Band *b = report.findBand(kind)) {
            placer.place(page, *b, y, -1, number);
            y += b->height;
        }
    }
    if (const Band *detail = report.findBand(BandKind::Detail)) {
        for (int r = plan.firstRow; r < plan.firstRow + plan.rows; ++r) {
            placer.place(page, *detail, y, r, number);
            y += detail->height;
        }
    }
    const Band *summary = report.findBand(BandKind::Summary);
    // Only the plan flagged by layOut, the last one, gets the summary.
    if (plan.summary && summary)
        placer.place(page, *summary, y, -1, number);
    if (footer) {
        // The footer is pinned to the bottom of the body, however full the page is.
        const double footerTop = report.marginsMm.top() + report.bodyMm().height() - footer->height;
        placer.place(page, *footer, footerTop, -1, number);
    }
    return page;
}

int PageList::size() const
{
    return m_pager ? int(m_pager->plans.size()) : 0;
}

Page PageList::at(int i) const
{
    return m_pager ? m_pager->page(i) : Page();
}

Rendered Report::layOut(const DataSource &data, const std::function<void(int, int)> &progress) const
{
    // The roll's page height is the margins plus each band once and the detail once per row:
    // margins 2 + 2, title 20, detail 5 x 3 rows and summary 15 give 54 mm, at least 10.
    // Everything then fits on one page, and the result is marked Roll again so sheetFor uses the
    // roll width.
    if (paper == Paper::Roll) {
        // One page as long as everything it holds: the page is made to fit.
        Report fitted = *this;
        fitted.paper = Paper::Own;
        double h = marginsMm.top() + marginsMm.bottom();
        for (const Band &b : bands)
            h += b.kind == BandKind::Detail ? b.height * data.rowCount() : b.height;
        const QSizeF paper = orientation == QPageLayout::Portrait ? paperMm : paperMm.transposed();
        fitted.paperMm = QSizeF(paper.width(), std::max(h, 10.0));
        // Portrait, because the width was already taken from the oriented paper.
        fitted.orientation = QPageLayout::Portrait;
        Rendered out = fitted.layOut(data, progress);
        out.paper = Paper::Roll;
        return out;
    }
    Rendered out;
    out.title = title;
    out.paperMm = orientation == QPageLayout::Portrait ? paperMm : paperMm.transposed();
    out.layout = pageLayout();
    out.paper = paper;
    out.printerPaper = printerPaper;

    auto pager = std::make_shared<Pager>();
    pager->report = *this;
    // A shared copy, so pages can still be built after the caller's source is gone.
    pager->data = data.share();
    std::vector<PagePlan> &plans = pager->plans;

    const Band *titleBand = findBand(BandKind::Title);
    const Band *header = findBand(BandKind::PageHeader);
    const Band *columns = findBand(BandKind::ColumnHeader);
    const Band *detail = findBand(BandKind::Detail);
    const Band *summary = findBand(BandKind::Summary);
    const Band *footer = findBand(BandKind::PageFooter);

    const double top = marginsMm.top();
    // The detail and summary bands must end above the footer's top.
    const double footerTop = top + bodyMm().height() - (footer ? footer->height : 0);
    const int rows = data.rowCount();
    double y = top;
    // A page holding only headers accepts a band even when it is too tall, so an oversized band
    // cannot start endless empty pages.
    bool bandsSincePageStart = false; // a band other than the page's headers

    auto startPage = [&](int firstRow) {
        plans.push_back({firstRow, 0, false});
        y = top;
        bandsSincePageStart = false;
        // Title height counts only on the first page, matching Pager::page.
        if (plans.size() == 1 && titleBand)
            y += titleBand->height;
        for (const Band *b : {header, columns})
            if (b)
                y += b->height;
    };
    auto finishPage = [&](int percent) {
        if (progress)
            progress(int(plans.size()), percent);
    };
    // Starts a new page when the band does not fit, unless nothing but the
    // headers is on this page yet (a band taller than a page still prints).
    auto makeRoom = [&](double height, int percent, int nextRow) {
        if (y + height > footerTop + 1e-9 && bandsSincePageStart) {
            finishPage(percent);
            startPage(nextRow);
        }
    };

    startPage(0);
    if (detail) {
        for (int r = 0; r < rows; ++r) {
            // Progress as a percent of the rows reached: row 3 of 10 gives 30.
            makeRoom(detail->height, rows ? r * 100 / rows : 100, r);
            ++plans.back().rows;
            y += detail->height;
            bandsSincePageStart = true;
        }
    }
    if (summary) {
        // The summary may move to a new page of its own, which then holds no rows.
        makeRoom(summary->height, 100, rows);
        plans.back().summary = true;
        y += summary->height;
    }
    // Progress is reported once per finished page, with the page count so far.
    finishPage(100);
    out.pages.m_pager = std::move(pager);
    return out;
}

// ---------------------------------------------------------------- painting

void paintPage(QPainter &painter, const Page &page, double dotsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // s turns twips into device dots; every coordinate below is millimetres times TwipsPerMm.
    const double s = dotsPerMm / TwipsPerMm;
    painter.scale(s, s);
    for (const Command &c : page.commands) {
        if (c.kind == Command::Kind::Line) {
            QPen pen(c.color);
            pen.setWidthF(c.lineWidth * TwipsPerMm);
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            const QLineF l(c.line.p1() * TwipsPerMm, c.line.p2() * TwipsPerMm);
            painter.drawLine(l);
            continue;
        }
        QFont f = c.font;
        // The same twip pixel size as textWidthMm, so the painted width matches the measured one.
        f.setPixelSize(qMax(1, qRound(c.font.pointSizeF() * 20.0)));
        painter.setFont(f);
        painter.setPen(c.color);
        const QRectF r(c.rect.topLeft() * TwipsPerMm, c.rect.size() * TwipsPerMm);
        // TextDontClip lets text that grew beyond its box still print, on a single line.
        painter.drawText(r, int(c.align) | Qt::TextDontClip | Qt::TextSingleLine, c.text);
    }
    painter.restore();
}

Placement placement(const Rendered &report, const QSizeF &sheetMm, const QMarginsF &printable)
{
    const QMarginsF m = report.layout.margins(QPageLayout::Millimeter);
    const QRectF body(m.left(), m.top(), report.paperMm.width() - m.left() - m.right(),
                      report.paperMm.height() - m.top() - m.bottom());
    const QRectF area(printable.left(), printable.top(), sheetMm.width() - printable.left() - printable.right(),
                      sheetMm.height() - printable.top() - printable.bottom());
    constexpr double Slack = 0.01;
    // A body that lies within the printable area, within 0.01 mm, keeps the default Placement.
    if (area.adjusted(-Slack, -Slack, Slack, Slack).contains(body))
        return {};
    Placement p;
    if (body.width() > 0 && body.height() > 0)
        p.scale = std::min({1.0, area.width() / body.width(), area.height() / body.height()});
    // As near to where the form puts it as the printable area allows.
    const auto nearest = [](double designed, double low, double high) {
        // Clamps the designed position into the area; when the scaled body is wider than the room,
        // high is raised to low and the form starts at the printable edge.
        return std::clamp(designed, low, std::max(low, high));
    };
    const double x = nearest(body.left(), area.left(), area.right() - body.width() * p.scale);
    const double y = nearest(body.top(), area.top(), area.bottom() - body.height() * p.scale);
    // The offset is added to scaled coordinates, so the body's top-left lands at (x, y).
    p.offsetMm = QPointF(x, y) - body.topLeft() * p.scale;
    return p;
}

QPageSize sheetFor(const Rendered &report, const QList<QPageSize> &printerSizes, const QPageSize &printerDefault,
                   double rollWidthMm)
{
    const auto exact = [](const QSizeF &mm) {
        return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    };
    switch (report.paper) {
    case Paper::Own:
        break;
    case Paper::Roll: {
        // The destination's roll width, else DefaultRollMm, at least 20 mm wide and as tall as the
        // fitted page.
        const double width = rollWidthMm > 0 ? rollWidthMm : DefaultRollMm;
        return exact(QSizeF(std::max(width, 20.0), report.paperMm.height()));
    }
    case Paper::ContinuousForm:
        // The continuous form when the printer has one as wide as the form.
        for (const QPageSize &size : printerSizes) {
            const QSizeF mm = size.size(QPageSize::Millimeter);
            // A printer size within 1.5 mm of the form's width and no more than 1.5 mm shorter
            // matches: 241 x 279 serves a 241 x 93 form.
            if (std::abs(mm.width() - report.paperMm.width()) < 1.5 && mm.height() >= report.paperMm.height() - 1.5)
                return size;
        }
        // Without a match, the printer's default size, else A4.
        return printerDefault.isValid() ? printerDefault : QPageSize(QPageSize::A4);
    }
    // Own paper uses the report's own page size.
    return report.layout.pageSize();
}

namespace {

// Paints every page placed on the sheet, one page laid out at a time.
bool paintPlaced(const Rendered &report, QPainter &painter, double dotsPerMm, const Placement &place,
                 const std::function<bool()> &newPage)
{
    for (int i = 0; i < report.pages.size(); ++i) {
        // A new page precedes every page but the first; a refusal stops painting.
        if (i > 0 && !newPage())
            return false;
        painter.save();
        // The offset in millimetres is turned into dots and applied before the scaled page is
        // painted.
        painter.translate(place.offsetMm * dotsPerMm);
        paintPage(painter, report.pages.at(i), dotsPerMm * place.scale);
        painter.restore();
    }
    return true;
}

} // namespace

bool printOn(const Rendered &report, QPrinter &printer, QString *error, double rollWidthMm)
{
    printer.setDocName(report.title);
    // With printerPaper the sheet the printer or dialog already has is kept.
    if (!report.printerPaper) {
        const QPrinterInfo info(printer);
        const QPageSize sheet = sheetFor(report, info.supportedPageSizes(), info.defaultPageSize(), rollWidthMm);
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageSize(sheet);
    }
    // The edges the printer cannot reach: its driver's minimum margins.
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    // The driver's minimum margins become the printable area; full-page mode puts the painter's
    // origin at the sheet's corner, and the placement handles the margins.
    const QMarginsF printable = layout.minimumMargins();
    const QSizeF sheetMm = layout.fullRect(QPageLayout::Millimeter).size();
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("打印机无法开始打印。");
        return false;
    }
    const double dotsPerMm = printer.resolution() / 25.4;
    // A failed page break still ends the painter before the error is returned.
    if (!paintPlaced(report, painter, dotsPerMm, placement(report, sheetMm, printable),
                     [&] { return printer.newPage(); })) {
        painter.end();
        if (error)
            *error = QStringLiteral("打印机无法换页。");
        return false;
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("打印失败。");
        return false;
    }
    return true;
}

bool writePdf(const Rendered &report, const QString &path, QString *error)
{
    // The PDF sheet is the form's own size with no margins.
    return writePdf(report, path, report.paperMm, QMarginsF(), error);
}

bool writePdf(const Rendered &report, const QString &path, const QSizeF &sheetMm, const QMarginsF &printable,
              QString *error)
{
    QPdfWriter pdf(path);
    pdf.setTitle(report.title);
    pdf.setCreator(QStringLiteral("Darudov软件__美容美发版"));
    pdf.setResolution(600);
    QPageLayout layout(QPageSize(sheetMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter, QMarginsF());
    pdf.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&pdf)) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + path;
        return false;
    }
    const double dotsPerMm = pdf.resolution() / 25.4;
    // The result of newPage is not checked here; only the painter's end decides success.
    paintPlaced(report, painter, dotsPerMm, placement(report, sheetMm, printable), [&] { return pdf.newPage(); });
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + path;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- printers

namespace Printers {

namespace {
std::function<bool()> availableHandler;
PrintHandler printHandler;
} // namespace

void setAvailableHandler(std::function<bool()> handler)
{
    availableHandler = std::move(handler);
}

void setPrintHandler(PrintHandler handler)
{
    printHandler = std::move(handler);
}

bool available()
{
    if (availableHandler)
        return availableHandler();
    // Available when Qt knows any printer name.
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

Outcome print(const Rendered &report, const Destination &destination, QWidget *parent)
{
    Outcome out;
    if (printHandler) {
        // A print handler replaces everything: no dialog, service check or job lookup, and job
        // stays 0.
        out.ok = printHandler(report, &out.error);
        return out;
    }
    std::unique_ptr<QPrinter> printer;
    QString name = destination.printer;
    if (destination.ask) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get(), parent);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        // Cancelling the dialog counts as a failure, with its own message.
        if (Modal::exec(dialog) != QDialog::Accepted) {
            out.error = QStringLiteral("打印对话框被取消，没有打印");
            return out;
        }
        name = printer->printerName();
    }
    const PrintService::Printer p = PrintService::check(name);
    if (const QString why = PrintService::refusal(p); !why.isEmpty()) {
        out.error = why;
        return out;
    }
    if (!printer) {
        // A name Qt does not know gives a printer with another name; that mismatch is reported as
        // no such printer.
        printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(p.name), QPrinter::HighResolution);
        if (printer->printerName() != p.name) {
            out.error = PrintService::refusal({PrintService::State::NoSuchPrinter, p.name});
            return out;
        }
    }
    // The service keeps the time a job came; Qt keeps nothing of it.
    const QDateTime since = QDateTime::currentDateTimeUtc();
    QString error;
    if (!printOn(report, *printer, &error, destination.rollWidthMm)) {
        out.error = QStringLiteral("打印机“%1”：%2").arg(p.name, error);
        return out;
    }
    const std::optional<PrintService::Job> job = PrintService::findJob(p.name, report.title, since);
    if (!job) {
        out.error = QStringLiteral("打印服务没有收下这份打印任务（打印机“%1”）").arg(p.name);
        return out;
    }
    // The service took the job but marked it failed.
    if (job->failed()) {
        out.error = QStringLiteral("打印服务取消了打印任务 %1（打印机“%2”）").arg(job->id).arg(p.name);
        return out;
    }
    out.ok = true;
    out.job = job->id;
    // A stopped printer still succeeds, with a note that the job waits in the queue.
    if (p.state == PrintService::State::Stopped)
        out.note = QStringLiteral("打印机“%1”已停用，打印任务 %2 在队列中等候，打印机启用后才会打印")
                       .arg(p.name)
                       .arg(job->id);
    return out;
}

bool print(const Rendered &report, QPrinter &printer, QString *error)
{
    if (printHandler)
        return printHandler(report, error);
    // The caller's printer is used as it stands, with no service check and no job lookup.
    return printOn(report, printer, error);
}

} // namespace Printers

} // namespace Rpt
