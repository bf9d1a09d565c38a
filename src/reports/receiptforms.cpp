/*
 * Builds the printed layouts of bill and top-up receipts as Rpt::Report objects, each in either a
 * 57 mm roll form or a full-size continuous form, and hands the laid-out result to the printer or
 * to a preview. Every form starts from narrowPage or fullPage and then fills named items into
 * title, column header, detail and summary bands, advancing a running y in millimetres row by row.
 * Only the bill detail band is fed rows: lineRows supplies one row per bill line under the
 * LineFields names that the detail items read. Top-up forms put everything in the title band and
 * are laid out with an empty source.
 */
#include "receiptforms.h"

#include "Udypreview1.h"

#include "core/amountwords.h"
#include "core/clock.h"

#include <vector>

namespace {

// The same text serves as the member level that marks a bill without a card and as what is printed
// in place of the member.
const QString NoCard = QStringLiteral("无卡顾客");
const QString Rule = QStringLiteral("-----------------------");

// 57 mm roll: a row of text, and the right end of the amounts.
constexpr double NarrowRow = 4.0;
// Left edge of a value that follows a short caption on the narrow forms.
constexpr double NarrowValueLeft = 10.1;
// Amounts on the narrow bill sit in a right-aligned cell 9.8 mm wide, from 38.1 to 47.9 mm.
constexpr double AmountLeft = 38.1;
constexpr double AmountRight = 47.9;

// Full-size continuous form.
constexpr double FullRow = 6.0;

Rpt::Item label(const QString &name, const QString &text, QRectF rect, Qt::Alignment align = Qt::AlignLeft)
{
    Rpt::Item i;
    i.kind = Rpt::ItemKind::Label;
    i.name = name;
    i.text = text;
    i.rect = rect;
    // Vertical centring is added to whatever horizontal alignment is asked for, so every label
    // sits in the middle of its row.
    i.align = align | Qt::AlignVCenter;
    return i;
}

// hasFont marks the override; an item without it keeps the report's base font.
Rpt::Item withFont(Rpt::Item item, const QFont &font)
{
    item.font = font;
    item.hasFont = true;
    return item;
}

// The field name doubles as the item name, so each detail item is named after the row column it
// reads.
Rpt::Item data(const QString &field, QRectF rect, Qt::Alignment align)
{
    Rpt::Item i;
    i.kind = Rpt::ItemKind::DataText;
    i.name = field;
    i.field = field;
    i.rect = rect;
    i.align = align | Qt::AlignVCenter;
    return i;
}

// A horizontal line is a zero-height rectangle at y; vline likewise uses zero width.
Rpt::Item hline(double left, double right, double y)
{
    Rpt::Item i;
    i.kind = Rpt::ItemKind::HLine;
    i.rect = QRectF(left, y, right - left, 0);
    return i;
}

Rpt::Item vline(double x, double top, double bottom)
{
    Rpt::Item i;
    i.kind = Rpt::ItemKind::VLine;
    i.rect = QRectF(x, top, 0, bottom - top);
    return i;
}

QString moment(const QDateTime &at)
{
    // An invalid time prints the clock's current time, so a receipt without printedAt shows when
    // it was printed.
    const QDateTime t = at.isValid() ? at : Clock::now();
    return t.toString(QStringLiteral("yyyy-MM-dd  hh:mm:ss"));
}

// The page of a 57 mm form: one page of the roll as long as the receipt, no
// top or bottom margin.
Rpt::Report narrowPage(ReceiptForm form, const QString &title)
{
    Rpt::Report r;
    r.title = title;
    r.paperMm = QSizeF(57, 70);
    // Only ReceiptForm::Narrow gets a 5 mm left and 4 mm right margin, leaving a 48 mm body; the
    // other narrow form uses the whole 57 mm.
    r.marginsMm = form == ReceiptForm::Narrow ? QMarginsF(5, 0, 4, 0) : QMarginsF(0, 0, 0, 0);
    r.baseFont = Rpt::pixelFont(Rpt::SongTi, 12);
    r.paper = Rpt::Paper::Roll;
    return r;
}

// The page of a full-size form: 241 mm x 93 mm, 10 mm top and bottom and a
// 40 mm left margin.
Rpt::Report fullPage(const QString &title)
{
    Rpt::Report r;
    r.title = title;
    r.paperMm = QSizeF(241, 93);
    r.marginsMm = QMarginsF(40, 10, 0, 10);
    r.baseFont = Rpt::font(Rpt::SongTi, 10);
    r.paper = Rpt::Paper::ContinuousForm;
    return r;
}

QString memberText(const QString &card, const QString &name)
{
    return card + QLatin1Char(' ') + name;
}

// ------------------------------------------------------------ bill forms

const QStringList LineFields{"ppgg", "dw", "sl", "jg", "je"};

// Values go in LineFields order; fullBill's detail reads LineFields by index, so both must keep
// the same five-column order.
Rpt::ListSource lineRows(const BillReceipt &bill)
{
    Rpt::ListSource rows(LineFields);
    for (const BillLine &l : bill.lines)
        rows.addRow({l.name, l.unit, l.qty.toShort(), l.price.toShort(), l.amount.toShort()});
    return rows;
}

Rpt::Report narrowBill(const BillReceipt &bill, ReceiptForm form)
{
    Rpt::Report r = narrowPage(form, ReceiptForms::jobName(bill));
    // w is 48 mm for Narrow and 57 mm otherwise, and every full-width item follows it.
    const double w = r.bodyMm().width();
    const double h = NarrowRow;
    // A bill counts as cardless only when its member level equals NoCard exactly; the member and
    // points rows then show fixed text instead of card data.
    const bool noCard = bill.memberLevel == NoCard;

    Rpt::Band &title = r.band(Rpt::BandKind::Title);
    title.add(withFont(label("QRLdw", bill.heading, QRectF(0, 0, w, 5), Qt::AlignHCenter),
                       Rpt::pixelFont(Rpt::SongTi, 13)));
    // Rows start under the 5 mm heading and each adds h, so the rule row starts at 5 + 3 × 4 = 17
    // and the band is 21 mm tall.
    double y = 5;
    title.add(label("QRLdh1", "单号：", QRectF(0, y, NarrowValueLeft, h)));
    title.add(label("QRLdh2", bill.billNumber + bill.reprintMark, QRectF(NarrowValueLeft, y, w - NarrowValueLeft, h)));
    y += h;
    title.add(label("QRLrq1", "日期：", QRectF(0, y, NarrowValueLeft, h)));
    title.add(label("QRLrq2", moment(bill.printedAt), QRectF(NarrowValueLeft, y, w - NarrowValueLeft, h)));
    y += h;
    title.add(label("QRLxm", "消费项目", QRectF(0, y, 23.3, h)));
    title.add(label("QRLsl", "数量", QRectF(23.3, y, 18, h)));
    title.add(label("QRLje", "金额", QRectF(41.3, y, w - 41.3, h)));
    y += h;
    title.add(withFont(label("QRLx1", Rule, QRectF(0, y, w, h)), Rpt::pixelFont(Rpt::SongTi, 15)));
    title.height = y + h;

    Rpt::Band &detail = r.band(Rpt::BandKind::Detail);
    // Each bill line takes two 4 mm rows: its name across the full width, then quantity and amount
    // right-aligned below, ending at 26.7 and 47.6 mm.
    detail.add(data("ppgg", QRectF(0, 0, w, h), Qt::AlignLeft));
    detail.add(data("sl", QRectF(0, h, 26.7, h), Qt::AlignRight));
    detail.add(data("je", QRectF(26.7, h, 47.6 - 26.7, h), Qt::AlignRight));
    detail.height = 2 * h;

    Rpt::Band &summary = r.band(Rpt::BandKind::Summary);
    y = 0;
    summary.add(withFont(label("QRLx2", Rule, QRectF(0, y, w, h)), Rpt::pixelFont(Rpt::SongTi, 15)));
    y += h;
    // Each entry is a caption, an item name and an amount, printed one row apiece in this order.
    const struct { const char *caption; const char *name; Money value; } amounts[] = {
        {"应付：人民币", "QRLyf2", bill.amountDue},
        {"付款：人民币", "QRLsf2", bill.cardPayment},
        {"现金：人民币", "QRLxj2", bill.cashPayment},
        {"找零：人民币", "QRLzl2", bill.change},
    };
    // After the rule row, the four amounts fill y 4 to 20, the member and points rows follow, and
    // the two footers end the band at 36 mm.
    for (const auto &a : amounts) {
        summary.add(label(QString(), QString::fromUtf8(a.caption), QRectF(0, y, AmountLeft, h)));
        summary.add(label(QString::fromUtf8(a.name), a.value.toFixed1(),
                          QRectF(AmountLeft, y, AmountRight - AmountLeft, h), Qt::AlignRight));
        y += h;
    }
    summary.add(label(QString(), "会员：", QRectF(0, y, NarrowValueLeft, h)));
    summary.add(label("QRLkh2", noCard ? NoCard : memberText(bill.cardNumber, bill.memberName),
                      QRectF(NarrowValueLeft, y, w - NarrowValueLeft, h)));
    y += h;
    summary.add(label(QString(), "积分：", QRectF(0, y, NarrowValueLeft, h)));
    // For a card holder, the row shows this bill's points and then the total after it.
    summary.add(label("QRLjf2",
                      noCard ? QStringLiteral("无积分")
                             : bill.points.toShort() + QStringLiteral(" 总分：") + bill.pointsAfter.toShort(),
                      QRectF(NarrowValueLeft, y, w - NarrowValueLeft, h)));
    y += h;
    summary.add(label("dybz3", bill.receiptFooter1, QRectF(0, y, w, h)));
    y += h;
    summary.add(label("dybz4", bill.receiptFooter2, QRectF(0, y, w, h)));
    summary.height = y + h;
    return r;
}

// Columns of the full-size bill: right boundaries in millimetres.
constexpr double NameRight = 80, UnitRight = 105, QtyRight = 137, PriceRight = 169, AmountRightFull = 201;

Rpt::Report fullBill(const BillReceipt &bill)
{
    Rpt::Report r = fullPage(ReceiptForms::jobName(bill));
    // The body is 241 − 40 = 201 mm wide, the same as AmountRightFull, so the last column ends at
    // the body's right edge.
    const double w = r.bodyMm().width();
    const double pad = 1.0;

    Rpt::Band &title = r.band(Rpt::BandKind::Title);
    title.add(withFont(label("QRLdw", bill.heading + QStringLiteral("消费单"), QRectF(0, 0, w, 8), Qt::AlignHCenter),
                       Rpt::pixelFont(Rpt::HeiTi, 19, true)));
    const double rowA = 9, rowB = 14, rh = 5;
    title.add(label(QString(), "顾客:", QRectF(0, rowA, 12, rh)));
    title.add(label("QRLkh2", bill.memberName, QRectF(12, rowA, 110, rh)));
    title.add(label(QString(), "备注:", QRectF(0, rowB, 12, rh)));
    title.add(label("QRLbz2", bill.remark, QRectF(12, rowB, 110, rh)));
    title.add(label(QString(), "单号:", QRectF(130, rowA, 12, rh)));
    title.add(label("QRLdh2", bill.billNumber + bill.reprintMark, QRectF(142, rowA, w - 142, rh)));
    title.add(label(QString(), "日期:", QRectF(130, rowB, 12, rh)));
    title.add(label("QRLrq2", bill.billDate, QRectF(142, rowB, w - 142, rh)));
    title.height = 20;

    // Six boundaries make five columns, column i spanning bounds[i] to bounds[i+1]; for example,
    // the unit column runs from 80 to 105 mm.
    const double bounds[] = {0, NameRight, UnitRight, QtyRight, PriceRight, AmountRightFull};
    Rpt::Band &heads = r.band(Rpt::BandKind::ColumnHeader);
    heads.height = FullRow;
    Rpt::Item frame;
    frame.kind = Rpt::ItemKind::Frame;
    frame.rect = QRectF(0, 0, w, FullRow);
    heads.add(frame);
    const char *captions[] = {"商品名称", "单位", "数  量", "单  价", "金  额"};
    // Header labels are named QRL1 to QRL5 in column order.
    for (int i = 0; i < 5; ++i)
        heads.add(label(QStringLiteral("QRL%1").arg(i + 1), QString::fromUtf8(captions[i]),
                        QRectF(bounds[i], 0, bounds[i + 1] - bounds[i], FullRow), Qt::AlignHCenter));
    for (double x : bounds)
        heads.add(vline(x, 0, FullRow));

    Rpt::Band &detail = r.band(Rpt::BandKind::Detail);
    detail.height = FullRow;
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
    for (int i = 0; i < 5; ++i)
        detail.add(data(LineFields[i], QRectF(bounds[i] + pad, 0, bounds[i + 1] - bounds[i] - 2 * pad, FullRow),
                        aligns[i]));
    for (double x : bounds)
        detail.add(vline(x, 0, FullRow));
    // Each detail row draws its own bottom line, so the rows stack into a closed grid under the
    // header frame.
    detail.add(hline(0, w, FullRow));

    Rpt::Band &summary = r.band(Rpt::BandKind::Summary);
    summary.add(label(QString(), "合计:", QRectF(pad, 0, 12, FullRow)));
    // The amount in words runs from 13 mm to 1 mm short of UnitRight, across the name and unit
    // columns.
    summary.add(label("QRLdx", ReceiptForms::capitalsText(bill.total), QRectF(13, 0, UnitRight - 13 - pad, FullRow)));
    summary.add(label("e1", bill.totalQty.toShort(), QRectF(UnitRight + pad, 0, QtyRight - UnitRight - 2 * pad, FullRow),
                      Qt::AlignRight));
    summary.add(label("e2", QStringLiteral("￥") + bill.total.toShort(),
                      QRectF(PriceRight + pad, 0, AmountRightFull - PriceRight - 2 * pad, FullRow), Qt::AlignRight));
    // There is no line at NameRight here, so the name column's border does not cut through the
    // amount in words.
    for (double x : {0.0, UnitRight, QtyRight, PriceRight, AmountRightFull})
        summary.add(vline(x, 0, FullRow));
    summary.add(hline(0, w, FullRow));
    // A 1.5 mm gap separates the totals grid from the signature rows, and the band ends at 7.5 + 3
    // × 5 + 5 = 27.5 mm.
    double y = FullRow + 1.5;
    summary.add(label(QString(), "业务:", QRectF(0, y, 12, rh)));
    summary.add(label("QRLjsr2", bill.salesperson, QRectF(12, y, 110, rh)));
    summary.add(label(QString(), "制单:", QRectF(130, y, 12, rh)));
    summary.add(label("QRLyhm2", bill.operatorName, QRectF(142, y, w - 142, rh)));
    y += rh;
    summary.add(label(QString(), "付款:", QRectF(0, y, 12, rh)));
    summary.add(label("QRLsf2", QStringLiteral("￥") + bill.cardPayment.toFixed1(), QRectF(12, y, 40, rh)));
    summary.add(label(QString(), "现金:", QRectF(55, y, 12, rh)));
    summary.add(label("QRLxj2", QStringLiteral("￥") + bill.cashPayment.toFixed1(), QRectF(67, y, 40, rh)));
    summary.add(label(QString(), "找零:", QRectF(130, y, 12, rh)));
    summary.add(label("QRLzl2", QStringLiteral("￥") + bill.change.toFixed1(), QRectF(142, y, w - 142, rh)));
    y += rh;
    summary.add(label("dybz1", bill.billFooter1, QRectF(0, y, w, rh)));
    y += rh;
    summary.add(label("dybz2", bill.billFooter2, QRectF(0, y, w, rh)));
    summary.height = y + rh;
    return r;
}

// ------------------------------------------------------------ top-up forms

Rpt::Report narrowTopUp(const TopUpReceipt &t, ReceiptForm form)
{
    Rpt::Report r = narrowPage(form, ReceiptForms::jobName(t));
    const double w = r.bodyMm().width();
    // Rows on the narrow top-up are 4.5 mm, taller than the bill's 4 mm.
    const double h = 4.5;
    // The printed balance is the balance before plus the amount and the bonus; when the sum is not
    // valid, the balance cell prints empty.
    const Money balance = t.balanceBefore + t.amount + t.bonus;

    Rpt::Band &title = r.band(Rpt::BandKind::Title);
    title.add(withFont(label("QRLdw", t.heading + t.reprintMark, QRectF(0, 0, w, 5), Qt::AlignHCenter),
                       Rpt::pixelFont(Rpt::SongTi, 13)));
    double y = 5;
    title.add(label(QString(), "日期：", QRectF(0, y, NarrowValueLeft, h)));
    title.add(label("QRLrq2", moment(t.printedAt), QRectF(NarrowValueLeft, y, w - NarrowValueLeft, h)));
    y += h;
    title.add(label(QString(), "会员：", QRectF(0, y, NarrowValueLeft, h)));
    // Here a card number of "0" marks the cardless customer, not the member level the bill uses.
    title.add(label("QRLkh2", t.cardNumber == QStringLiteral("0") ? NoCard : memberText(t.cardNumber, t.memberName),
                    QRectF(NarrowValueLeft, y, w - NarrowValueLeft, h)));
    y += h;
    title.add(label(QString(), "本次充款：", QRectF(0, y, 17, h)));
    title.add(label("QRLcz2", t.amount.toFixed1(), QRectF(17, y, AmountRight - 17, h), Qt::AlignRight));
    y += h;
    // The bonus row appears only for a non-zero bonus, and every later row moves up when it is
    // left out.
    if (!t.bonus.isZero()) {
        title.add(label(QString(), "赠送金额：", QRectF(0, y, 17, h)));
        title.add(label("QRLzs2", t.bonus.toFixed1(), QRectF(17, y, AmountRight - 17, h), Qt::AlignRight));
        y += h;
    }
    title.add(label(QString(), "卡内余额：", QRectF(0, y, 17, h)));
    title.add(label("QRLye2", balance.isValid() ? balance.toFixed1() : QString(), QRectF(17, y, AmountRight - 17, h),
                    Qt::AlignRight));
    y += h;
    title.add(label(QString(), "经办人：", QRectF(0, y, 13.5, h)));
    title.add(label("QRLjsr2", t.handler, QRectF(13.5, y, w - 13.5, h)));
    y += h;
    title.add(label("dybz3", t.receiptFooter1, QRectF(0, y, w, h)));
    y += h;
    title.add(label("dybz4", t.receiptFooter2, QRectF(0, y, w, h)));
    title.height = y + h;
    return r;
}

Rpt::Report fullTopUp(const TopUpReceipt &t)
{
    Rpt::Report r = fullPage(ReceiptForms::jobName(t));
    // The form is a 160 mm box, split at 110 mm into a left and a right caption-value pair on each
    // row.
    const double boxWidth = 160, top = 10, rowHeight = 8, split = 110;
    const Money balance = t.balanceBefore + t.amount + t.bonus;

    Rpt::Band &title = r.band(Rpt::BandKind::Title);
    title.add(withFont(label("QRLdw", t.heading + QStringLiteral("充款单") + t.reprintMark, QRectF(0, 0, boxWidth, 9),
                             Qt::AlignHCenter),
                       Rpt::pixelFont(Rpt::HeiTi, 19, true)));
    struct Row
    {
        const char *c1;
        const char *n1;
        QString v1;
        const char *c2;
        const char *n2;
        QString v2;
    };
    // Each row carries two triples of caption, item name and value; an empty item name leaves that
    // label unnamed.
    std::vector<Row> rows{
        {"会员信息:", "QRLkh2", t.cardNumber == QStringLiteral("0") ? NoCard : memberText(t.cardNumber, t.memberName),
         "日期:", "QRLrq2", t.date},
        {"本次充款:", "QRLcz2", ReceiptForms::capitalsText(t.amount), "卡内余额:", "QRLye2",
         balance.isValid() ? balance.toFixed1() : QString()},
        {"备注说明:", "QRLbz2", t.remark, "业务:", "QRLjsr2", t.handler},
    };
    // The bonus on a line of its own, under the amount paid.
    if (!t.bonus.isZero())
        rows.insert(rows.begin() + 2, Row{"赠送金额:", "QRLzs2", ReceiptForms::capitalsText(t.bonus), "", "", QString()});
    double y = top;
    for (const Row &row : rows) {
        title.add(label(QString(), QString::fromUtf8(row.c1), QRectF(2, y, 20, rowHeight)));
        title.add(label(QString::fromUtf8(row.n1), row.v1, QRectF(22, y, split - 22, rowHeight)));
        title.add(label(QString(), QString::fromUtf8(row.c2), QRectF(split + 2, y, 20, rowHeight)));
        // The right value starts at 132 mm and is 27 mm wide, stopping 1 mm short of the box's
        // right border.
        title.add(label(QString::fromUtf8(row.n2), row.v2, QRectF(split + 22, y, boxWidth - split - 23, rowHeight)));
        // Each row draws the line above it; the line after the loop closes the bottom, and the
        // side lines run from top down to that bottom.
        title.add(hline(0, boxWidth, y));
        y += rowHeight;
    }
    title.add(hline(0, boxWidth, y));
    title.add(vline(0, top, y));
    title.add(vline(boxWidth, top, y));
    y += 1.5;
    title.add(label("dybz1", t.billFooter1, QRectF(0, y, boxWidth, 5)));
    y += 5;
    title.add(label("dybz2", t.billFooter2, QRectF(0, y, boxWidth, 5)));
    // The footers sit 1.5 mm under the box in two 5 mm rows.
    title.height = y + 5;
    return r;
}

} // namespace

namespace ReceiptForms {

QString jobName(const BillReceipt &bill)
{
    // The bill number and reprint mark make up the name, which the narrow and full forms use as
    // the report title.
    return QStringLiteral("消费单 ") + bill.billNumber + bill.reprintMark;
}

QString jobName(const TopUpReceipt &topUp)
{
    return QStringLiteral("充值单 ") + topUp.cardNumber + QLatin1Char(' ') + topUp.memberName + topUp.reprintMark;
}

QString capitalsText(Money amount)
{
    // The words come from the absolute value, and a negative amount gets the "(退)" suffix, so
    // −12.5 prints the words for 12.5 followed by "(退)".
    const QString words = amountInWords(amount.abs());
    return QStringLiteral("(大写)") + words + (amount.isNegative() ? QStringLiteral("(退)") : QString());
}

Rpt::Rendered layOutBill(const BillReceipt &bill, ReceiptForm form)
{
    // Every form other than FullSize goes to narrowBill, which uses the form only to pick the
    // margins.
    const Rpt::Report r = form == ReceiptForm::FullSize ? fullBill(bill) : narrowBill(bill, form);
    return r.layOut(lineRows(bill));
}

Rpt::Rendered layOutTopUp(const TopUpReceipt &topUp, ReceiptForm form)
{
    const Rpt::Report r = form == ReceiptForm::FullSize ? fullTopUp(topUp) : narrowTopUp(topUp, form);
    // Top-up forms have no detail items to fill, so an empty row source is enough.
    return r.layOut(Rpt::ListSource());
}

} // namespace ReceiptForms

Rpt::Printers::Outcome printBillForm(const BillReceipt &bill, ReceiptForm form,
                                     const Rpt::Printers::Destination &to, QWidget *parent)
{
    // The layout is rebuilt from the bill on each call.
    return Rpt::Printers::print(ReceiptForms::layOutBill(bill, form), to, parent);
}

Rpt::Printers::Outcome printTopUpForm(const TopUpReceipt &topUp, ReceiptForm form,
                                      const Rpt::Printers::Destination &to, QWidget *parent)
{
    return Rpt::Printers::print(ReceiptForms::layOutTopUp(topUp, form), to, parent);
}

void previewBillForm(const BillReceipt &bill, QWidget *parent)
{
    // The preview always shows the full-size form, whatever form would be printed.
    TFdyPreview1::preview(ReceiptForms::layOutBill(bill, ReceiptForm::FullSize), parent);
}
