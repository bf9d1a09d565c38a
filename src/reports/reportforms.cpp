/*
 * Turns a Request into an Rpt::Report for one of the list forms, then previews it or lays it out
 * against a dataset. makeLayouts holds one static row per Form, and layout() looks a form up in
 * that table. Each row gives the form's columns, the column numbers its totals stand under and its
 * total caption. request() maps each Caller to a form, a heading suffix, a QRDn-to-field map and
 * any replaced titles. build() stacks the header, column title, detail, optional summary and
 * footer bands from the layout and that request, and render() and preview() both bind its fields
 * to the dataset through Rpt::DatasetSource.
 */
#include "reportforms.h"

#include "Udypreview1.h"
#include "reportpreview.h"

#include "db/datamodule.h"

namespace ReportForms {

namespace {

// One-letter aliases keep the layout table compact; each column's data text takes one of them as
// its horizontal alignment.
constexpr Qt::Alignment L = Qt::AlignLeft;
constexpr Qt::Alignment C = Qt::AlignHCenter;
constexpr Qt::Alignment R = Qt::AlignRight;

// WideTotal is the same caption spread out with full-width spaces, and only the two statistics
// layouts use it.
const QString Total = QStringLiteral("总计");
const QString WideTotal = QStringLiteral("总　　计");

// Heights of the bands and the band width, in pixels at 96 dpi.
constexpr int HeaderHeight = 35;
constexpr int ColumnHeaderHeight = 30;
constexpr int DetailHeight = 23;
constexpr int SummaryHeight = 25;
constexpr int FooterHeight = 20;
// Every layout's last column ends at 718, so rules and frames drawn to BandWidth span the whole
// table.
constexpr int BandWidth = 718;
// This leaves a 30-pixel box (718 − 688) at the right end of the footer for the page number.
constexpr int PageNumberLeft = 688;
// Space between a column's boundary and its text.
constexpr double Pad = 3;

// Each entry is {form, name, columns, totalsUnder, totalCaption[, totalCaptionLeft]}, and a column
// runs from the previous column's right edge to its own, so TFdyghs1's second column spans 184 to
// 262. Column numbers name a QRLn/QRDn pair, not a position, so they may skip or run out of order
// (TFdyczfx1 goes 1, 2, 3, 6, 8, 7); totalsUnder lists these numbers, not indexes.
QList<Layout> makeLayouts()
{
    using F = Form;
    // Only TFdyxstj1 sets totalCaptionLeft; layouts with an empty caption get no summary band in
    // build().
    return {
        {F::TFdyghs1, "TFdyghs1",
         {{"名称", 1, L, 184}, {"联系人", 2, L, 262}, {"联系方式", 3, L, 450}, {"联系地址", 4, L, 718}},
         {}, {}},
        {F::TFdykh1, "TFdykh1",
         {{"卡号", 1, C, 130}, {"姓名", 2, L, 242}, {"性别", 3, C, 298}, {"等级", 4, C, 374},
          {"折扣", 5, R, 450}, {"联系方式", 6, L, 718}},
         {}, {}},
        {F::TFdyzp1, "TFdyzp1",
         {{"编码", 1, C, 146}, {"赠品名称", 2, L, 432}, {"单位", 3, C, 490}, {"库存数量", 4, R, 604},
          {"所需积分", 5, R, 718}},
         {4}, Total},
        {F::TFdysp1, "TFdysp1",
         {{"编码", 1, C, 146}, {"类别", 2, L, 298}, {"商品名称", 3, L, 562}, {"单位", 4, L, 620},
          {"销售单价", 5, R, 718}},
         {}, {}},
        {F::TFdykc1, "TFdykc1",
         {{"编码", 1, C, 130}, {"商品名称", 2, L, 354}, {"单位", 3, C, 412}, {"库存数量", 4, R, 506},
          {"库存单价", 5, R, 602}, {"库存金额", 6, R, 718}},
         {4, 6}, Total},
        {F::TFdydui1, "TFdydui1",
         {{"日期", 1, C, 90}, {"编码", 2, C, 204}, {"赠品名称", 3, L, 412}, {"单位", 5, C, 466},
          {"数量", 6, R, 525}, {"会员卡号", 7, L, 628}, {"会员姓名", 8, L, 718}},
         {6}, Total},
        {F::TFdyyffx1, "TFdyyffx1",
         {{"日期", 1, C, 110}, {"单号", 2, C, 262}, {"厂商", 3, L, 486}, {"经办人", 5, L, 602},
          {"应付款", 4, R, 718}},
         {4}, Total},
        {F::TFdyczfx1, "TFdyczfx1",
         {{"日期", 1, C, 100}, {"会员卡号", 2, C, 250}, {"会员姓名", 3, L, 380}, {"充款金额", 6, R, 490},
          {"赠送金额", 8, R, 600}, {"经办人", 7, L, 718}},
         {6, 8}, Total},
        {F::TFdycgfx1, "TFdycgfx1",
         {{"日期", 1, C, 90}, {"编码", 2, C, 204}, {"商品名称", 3, L, 412}, {"单位", 5, C, 466},
          {"数量", 6, R, 544}, {"单价", 7, R, 620}, {"金额", 8, R, 718}},
         {6, 8}, Total},
        {F::TFdyszfx1, "TFdyszfx1",
         {{"日期", 1, C, 110}, {"类别", 2, C, 184}, {"项目", 3, L, 374}, {"收入额", 4, R, 486},
          {"支出额", 5, R, 600}, {"经办人", 6, L, 718}},
         {4, 5}, Total},
        {F::TFdyfkfx1, "TFdyfkfx1",
         {{"日期", 1, C, 110}, {"单号", 2, C, 262}, {"厂商", 3, L, 486}, {"经办人", 5, L, 602},
          {"付款", 4, R, 718}},
         {4}, Total},
        {F::TFdyxsgl1, "TFdyxsgl1",
         {{"日期", 1, C, 110}, {"单号", 2, C, 224}, {"会员卡号", 3, C, 375}, {"会员姓名", 4, L, 490},
          {"合计数量", 5, R, 602}, {"合计金额", 6, R, 718}},
         {5, 6}, Total},
        {F::TFdycgtj1, "TFdycgtj1",
         {{"商品名称", 2, L, 240}, {"单位", 3, C, 300}, {"采购数量", 4, R, 412}, {"采购金额", 5, R, 524},
          {"分组", 6, L, 718}},
         {4, 5}, WideTotal},
        {F::TFdyxstj1, "TFdyxstj1",
         {{"商品名称", 2, L, 240}, {"单位", 3, C, 300}, {"销售数量", 4, R, 412}, {"销售金额", 5, R, 524},
          {"分组", 6, L, 718}},
         {4, 5}, WideTotal, true},
        {F::TFdyxstj2, "TFdyxstj2",
         {{"员工", 1, L, 262}, {"销售提成额", 2, R, 412}, {"金额提成额", 3, R, 562}, {"总提成额", 4, R, 718}},
         {2, 3, 4}, Total},
        {F::TFdykhls1, "TFdykhls1",
         {{"时间", 1, C, 120}, {"类型", 2, C, 170}, {"单号", 3, C, 270}, {"余额变动", 4, R, 330},
          {"卡内余额", 5, R, 395}, {"积分变动", 6, R, 450}, {"总积分", 7, R, 510}, {"消费变动", 8, R, 570},
          {"总消费", 9, R, 640}, {"操作员", 10, L, 718}},
         {}, {}},
        {F::TFdyyyrb1, "TFdyyyrb1", {{"类别", 1, L, 200}, {"项目", 2, L, 520}, {"金额", 3, R, 718}}, {}, {}},
    };
}

// Names of a column's title label and data text: qrl(3) is "QRL3" and qrd(3) is "QRD3", the keys
// of a request's titles and fields maps.
QString qrl(int n) { return QStringLiteral("QRL%1").arg(n); }
QString qrd(int n) { return QStringLiteral("QRD%1").arg(n); }

// Takes a rectangle in 96-dpi pixels, converts each coordinate with Rpt::px, and always adds
// vertical centring to the given horizontal alignment.
Rpt::Item text(Rpt::ItemKind kind, const QString &name, QRectF rectPx, Qt::Alignment align)
{
    Rpt::Item i;
    i.kind = kind;
    i.name = name;
    i.rect = QRectF(Rpt::px(rectPx.x()), Rpt::px(rectPx.y()), Rpt::px(rectPx.width()), Rpt::px(rectPx.height()));
    i.align = align | Qt::AlignVCenter;
    return i;
}

// A zero-height rule from leftPx to rightPx at height yPx, converted from pixels like text().
Rpt::Item hline(double leftPx, double rightPx, double yPx)
{
    Rpt::Item i;
    i.kind = Rpt::ItemKind::HLine;
    i.rect = QRectF(Rpt::px(leftPx), Rpt::px(yPx), Rpt::px(rightPx - leftPx), 0);
    return i;
}

// A zero-width rule at xPx running from the band's top down heightPx.
Rpt::Item vline(double xPx, double heightPx)
{
    Rpt::Item i;
    i.kind = Rpt::ItemKind::VLine;
    i.rect = QRectF(Rpt::px(xPx), 0, 0, Rpt::px(heightPx));
    return i;
}

// Vertical lines at every column boundary, both outer edges included.
void addBoundaries(Rpt::Band &band, const Layout &l, double heightPx)
{
    // The left edge at 0 comes first, then each column's right edge, so n columns give n + 1
    // lines.
    band.add(vline(0, heightPx));
    for (const Column &c : l.columns)
        band.add(vline(c.right, heightPx));
}

// 0 for the first column, else the right edge of the one before, so columns tile with no gaps.
double leftOf(const Layout &l, int index)
{
    return index == 0 ? 0 : l.columns[index - 1].right;
}

} // namespace

const QList<Layout> &layouts()
{
    // Built once on first use and shared by every later call.
    static const QList<Layout> all = makeLayouts();
    return all;
}

const Layout &layout(Form form)
{
    // Linear search by form; a form with no row falls back to the first layout, TFdyghs1.
    for (const Layout &l : layouts())
        if (l.form == form)
            return l;
    return layouts().first();
}

Request request(Caller caller, const QStringList &totals)
{
    using F = Form;
    // numbered pairs fields[i] with QRD of numbers[i], so numbers needs an entry for every field;
    // inOrder numbers the fields 1, 2, 3 and on. For TFduihuan1, {1, 2, 3, 5, 6, 7, 8} maps "dw"
    // to QRD5 and skips 4, which the TFdydui1 layout has no column for.
    auto numbered = [](const QStringList &fields, const QList<int> &numbers) {
        QHash<QString, QString> out;
        for (int i = 0; i < fields.size(); ++i)
            out.insert(qrd(numbers[i]), fields[i]);
        return out;
    };
    auto inOrder = [&](const QStringList &fields) {
        QList<int> n;
        for (int i = 1; i <= fields.size(); ++i)
            n.append(i);
        return numbered(fields, n);
    };
    // Shared by the three callers that print TFdycgfx1; like that layout's columns, the numbers
    // skip 4.
    const QList<int> cgfxNumbers{1, 2, 3, 5, 6, 7, 8};
    const QStringList cgfxFields{"rq", "txm", "ppgg", "dw", "sl", "jg", "je"};

    using Titles = QHash<QString, QString>;
    // titles defaults to empty, so a form keeps its layout's captions unless a caller passes
    // replacements.
    auto make = [](Form form, const QString &suffix, const QHash<QString, QString> &fields,
                   const Titles &titles = {}) {
        Request q;
        q.form = form;
        q.headingSuffix = suffix;
        q.fields = fields;
        q.titles = titles;
        return q;
    };

    Request r;
    switch (caller) {
    case Caller::TFghs1:
        r = make(F::TFdyghs1, "厂商信息表", inOrder({"mc", "lxr", "lxdh", "lxdz"}));
        break;
    case Caller::TFkh1:
    case Caller::TFtixing1:
        r = make(F::TFdykh1, "会员信息表", inOrder({"bm", "mc", "xb", "dj", "zk", "lxdh"}));
        break;
    case Caller::TFzp1:
        r = make(F::TFdyzp1, "赠品库存表", inOrder({"txm", "ppgg", "dw", "sl", "jfjs"}),
             {{"QRL2", "赠品名称"}, {"QRL5", "所需积分"}});
        break;
    // Reuses the TFdyzp1 layout with other fields and replaces the QRL2 and QRL5 captions.
    case Caller::TFkcfx1Gifts:
        r = make(F::TFdyzp1, "商品库存表", inOrder({"txm", "ppgg", "dw", "kcsl", "xj"}),
             {{"QRL2", "商品名称"}, {"QRL5", "销售单价"}});
        break;
    case Caller::TFsp1:
        r = make(F::TFdysp1, "消费项目表", inOrder({"txm", "lb", "ppgg", "dw", "xj"}));
        break;
    case Caller::TFkcfx1Stock:
        r = make(F::TFdykc1, "商品库存表", inOrder({"txm", "ppgg", "dw", "kcsl", "kcjg", "kcje"}));
        break;
    case Caller::TFduihuan1:
        r = make(F::TFdydui1, "兑换赠品明细表",
             numbered({"rq", "txm", "ppgg", "dw", "sl", "hybm", "hymc"}, {1, 2, 3, 5, 6, 7, 8}));
        break;
    case Caller::TFyffx1:
        r = make(F::TFdyyffx1, "采购应付明细", inOrder({"rq", "dh", "ghs", "qk", "jsr"}),
             {{"QRL3", "厂商"}, {"QRL4", "应付款"}});
        break;
    // Shares TFdyyffx1 with TFyffx1 and differs only in fields, heading and the QRL3/QRL4
    // captions.
    case Caller::TFysfx1:
        r = make(F::TFdyyffx1, "销售应收明细", inOrder({"rq", "dh", "hymc", "qk", "jsr"}),
             {{"QRL3", "顾客"}, {"QRL4", "应收款"}});
        break;
    case Caller::TFkhls1:
        r = make(F::TFdykhls1, "会员账户明细",
                 inOrder({"sj", "lx", "dh", "bdye", "ye", "bdzjf", "zjf", "bdzxf", "zxf", "czy"}));
        break;
    case Caller::TFyyrb1:
        r = make(F::TFdyyyrb1, "营业日报", inOrder({"lb", "xm", "je"}));
        break;
    case Caller::TFczfx1:
        // The number order matters: "je" goes to QRD6, "zs" to QRD8 and "jsr" to QRD7, matching
        // the TFdyczfx1 columns whose totals stand under 6 and 8.
        r = make(F::TFdyczfx1, "会员充款明细", numbered({"rq", "hybm", "hymc", "je", "zs", "jsr"}, {1, 2, 3, 6, 8, 7}));
        break;
    case Caller::TFcgfx1:
        r = make(F::TFdycgfx1, "采购入库明细", numbered(cgfxFields, cgfxNumbers));
        break;
    case Caller::TFrkfx1:
        r = make(F::TFdycgfx1, "库存异动明细", numbered(cgfxFields, cgfxNumbers));
        break;
    case Caller::TFxsfx1:
        r = make(F::TFdycgfx1, "会员消费明细", numbered(cgfxFields, cgfxNumbers));
        break;
    case Caller::TFszfx1:
        r = make(F::TFdyszfx1, "其他收支明细表", inOrder({"rq", "lb", "xm", "se", "ze", "jsr"}));
        break;
    case Caller::TFfkfx1:
        r = make(F::TFdyfkfx1, "采购付款明细", inOrder({"rq", "dh", "ghs", "je", "jsr"}),
             {{"QRL3", "厂商"}, {"QRL4", "付款"}});
        break;
    case Caller::TFskfx1:
        r = make(F::TFdyfkfx1, "销售收款明细", inOrder({"rq", "dh", "hymc", "je", "jsr"}),
             {{"QRL3", "顾客"}, {"QRL4", "收款"}});
        break;
    case Caller::TFxsgl1:
        r = make(F::TFdyxsgl1, "会员消费表", inOrder({"rq", "dh", "hybm", "hymc", "hjsl", "hjje"}));
        break;
    case Caller::TFcgtj1:
        r = make(F::TFdycgtj1, "采购统计表", numbered({"ppgg", "dw", "zsl", "zje", "fenzu"}, {2, 3, 4, 5, 6}));
        break;
    case Caller::TFxstj1:
        r = make(F::TFdyxstj1, "销售统计表", numbered({"ppgg", "dw", "zsl", "zje", "fenzu"}, {2, 3, 4, 5, 6}));
        break;
    case Caller::TFxstj2:
        r = make(F::TFdyxstj2, "员工提成表", inOrder({"yuangong", "sltc", "jetc", "ztc"}));
        break;
    }
    // Set after the switch so every caller carries its totals; an empty list makes build() sum the
    // total columns itself.
    r.totals = totals;
    return r;
}

// Reads mcdy from DM1's ATdanwei1 table, opening it on demand, and leaves it open afterwards.
// Returns an empty string when there is no data module, the table will not open, or it has no
// records.
QString shopHeading()
{
    if (!DM1)
        return {};
    Dataset &t = DM1->ATdanwei1;
    if (!t.isOpen())
        t.open();
    return t.isOpen() && !t.isEmpty() ? t.text(QStringLiteral("mcdy")) : QString();
}

Rpt::Report build(const Request &request)
{
    // Geometry below is given in 96-dpi pixels and converted with Rpt::px.
    const Layout &l = layout(request.form);
    Rpt::Report rep;
    // The print job is named after the list it prints.
    rep.title = request.headingSuffix.isEmpty() ? QStringLiteral("打印预览") : request.headingSuffix;
    rep.paperMm = QSizeF(210, 297);
    rep.orientation = QPageLayout::Portrait;
    rep.marginsMm = QMarginsF(10, 10, 10, 10);
    rep.baseFont = Rpt::font(Rpt::SongTi, 10);

    // Heading, centred over the band.
    Rpt::Band &header = rep.band(Rpt::BandKind::PageHeader);
    header.height = Rpt::px(HeaderHeight);
    Rpt::Item heading = text(Rpt::ItemKind::Label, QStringLiteral("QRLdw"),
                             QRectF(0, 0, BandWidth, HeaderHeight), Qt::AlignHCenter);
    heading.font = Rpt::font(Rpt::SongTi, 14, true);
    heading.hasFont = true;
    // value_or's argument is evaluated before the call, so shopHeading() runs, and may open the
    // shop table, even when the request carries its own heading.
    heading.text = request.shopHeading.value_or(shopHeading()) + request.headingSuffix;
    header.add(heading);

    // Column titles in a frame of a top and a bottom line.
    Rpt::Band &titles = rep.band(Rpt::BandKind::ColumnHeader);
    titles.height = Rpt::px(ColumnHeaderHeight);
    Rpt::Item frame;
    frame.kind = Rpt::ItemKind::Frame;
    frame.rect = QRectF(0, 0, Rpt::px(BandWidth), titles.height);
    titles.add(frame);
    for (int i = 0; i < l.columns.size(); ++i) {
        const Column &c = l.columns[i];
        const double left = leftOf(l, i);
        Rpt::Item t = text(Rpt::ItemKind::Label, qrl(c.number), QRectF(left, 0, c.right - left, ColumnHeaderHeight),
                           Qt::AlignHCenter);
        // A caption stored in request.titles under the QRLn name replaces the layout's title;
        // otherwise the layout's title stays.
        t.text = request.titles.value(qrl(c.number), c.title);
        titles.add(t);
    }
    addBoundaries(titles, l, ColumnHeaderHeight);

    // One ruled row per record.
    Rpt::Band &detail = rep.band(Rpt::BandKind::Detail);
    detail.height = Rpt::px(DetailHeight);
    for (int i = 0; i < l.columns.size(); ++i) {
        const Column &c = l.columns[i];
        const double left = leftOf(l, i);
        // Inset by Pad on both sides: a column from 184 to 262 gets text starting at 187 and 72
        // pixels wide.
        Rpt::Item d = text(Rpt::ItemKind::DataText, qrd(c.number),
                           QRectF(left + Pad, 0, c.right - left - 2 * Pad, DetailHeight), c.align);
        // A column with no QRDn entry in fields gets an empty field name.
        d.field = request.fields.value(qrd(c.number));
        detail.add(d);
    }
    addBoundaries(detail, l, DetailHeight);
    // The line along each row's bottom edge rules off the record.
    detail.add(hline(0, BandWidth, DetailHeight));

    // The grouping column of the statistics forms shows only when the caller's
    // grid shows it.
    if (request.form == Form::TFdycgtj1 || request.form == Form::TFdyxstj1) {
        // Without groupTitle the QRL6 caption is empty and the QRD6 text is coloured white instead
        // of black.
        rep.setText(QStringLiteral("QRL6"), request.groupTitle.value_or(QString()));
        rep.setColor(QStringLiteral("QRD6"), request.groupTitle ? QColor(Qt::black) : QColor(Qt::white));
    }

    if (!l.totalCaption.isEmpty()) {
        Rpt::Band &summary = rep.band(Rpt::BandKind::Summary);
        summary.height = Rpt::px(SummaryHeight);
        // The caption fills the first column, inset by Pad like the data texts.
        const Column &first = l.columns.first();
        Rpt::Item caption = text(Rpt::ItemKind::Label, QStringLiteral("QRLzj"),
                                 QRectF(Pad, 0, first.right - 2 * Pad, SummaryHeight),
                                 l.totalCaptionLeft ? Qt::AlignLeft : Qt::AlignHCenter);
        caption.text = l.totalCaption;
        summary.add(caption);
        // Each total goes under the column whose number equals totalsUnder[k], found by linear
        // search, so every listed number must name a column of the layout. For TFdykc1, {4, 6}
        // puts e1 at index 3 (412 to 506) and e2 at index 5 (602 to 718).
        for (int k = 0; k < l.totalsUnder.size(); ++k) {
            int index = 0;
            while (index < l.columns.size() && l.columns[index].number != l.totalsUnder[k])
                ++index;
            const Column &c = l.columns[index];
            const double left = leftOf(l, index);
            // The caller's k-th total, if there is one, is printed as fixed text; otherwise the
            // item sums the same field as the column's data. With totals {"12"} and two total
            // columns, e1 shows "12" and e2 is summed.
            const bool given = k < request.totals.size();
            Rpt::Item e = text(given ? Rpt::ItemKind::Label : Rpt::ItemKind::Sum, QStringLiteral("e%1").arg(k + 1),
                               QRectF(left + Pad, 0, c.right - left - 2 * Pad, SummaryHeight), Qt::AlignRight);
            if (given)
                e.text = request.totals[k];
            else
                e.field = request.fields.value(qrd(c.number));
            summary.add(e);
        }
        addBoundaries(summary, l, SummaryHeight);
        summary.add(hline(0, BandWidth, SummaryHeight));
    }

    Rpt::Band &footer = rep.band(Rpt::BandKind::PageFooter);
    footer.height = Rpt::px(FooterHeight);
    // The page number closes its bracket and ends at the band's right edge,
    // however many digits it has.
    Rpt::Item number = text(Rpt::ItemKind::PageNumber, QStringLiteral("QRSysData1"),
                            QRectF(PageNumberLeft, 0, BandWidth - PageNumberLeft, FooterHeight), Qt::AlignRight);
    number.text = QStringLiteral("（");
    number.suffix = QStringLiteral("）");
    number.font = Rpt::font(Rpt::SongTi, 9);
    number.hasFont = true;
    footer.add(number);
    return rep;
}

Rpt::Rendered render(const Request &request, Dataset &dataset)
{
    // Builds the report, binds the dataset's rows to the fields it names, and lays them out.
    const Rpt::Report rep = build(request);
    const Rpt::DatasetSource rows(dataset, rep.fields());
    return rep.layOut(rows);
}

void preview(const Request &request, Dataset &dataset, QWidget *parent)
{
    const Rpt::Report rep = build(request);
    const Rpt::DatasetSource rows(dataset, rep.fields());
    // The standard preview gets the already laid-out result; TFdyPreview1 gets the report and the
    // bound rows.
    if (request.form == Form::TFdyxstj1)
        Rpt::standardPreview(rep.layOut(rows), parent);
    else
        TFdyPreview1::preview(rep, rows, parent);
}

} // namespace ReportForms
