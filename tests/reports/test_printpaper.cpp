// Every form on the paper a printer has: rendered to PDF as a printer of that
// paper gets it, then rasterised (poppler's pdftoppm), nothing may be drawn
// where the printer cannot reach, and the form's right-hand column must
// still be there.

#include "reports/receiptforms.h"
#include "reports/reportforms.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Parses Latin-1 text into Money, so the amounts in these tests are written as exact decimal
// strings.
Money m(const char *text) { return Money::parse(QString::fromLatin1(text)); }

// A bill made as wide as possible: a long heading, long item names and seven-digit amounts on each
// of `lines` lines. Its totals are a line's quantity and amount times the line count.
BillReceipt bill(int lines)
{
    BillReceipt b;
    b.heading = QStringLiteral("丽人坊美容美发连锁旗舰店（长安街总店）");
    b.billNumber = QStringLiteral("XS202612130001");
    b.billDate = QStringLiteral("2026-12-13");
    b.printedAt = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7));
    b.cardNumber = QStringLiteral("8001");
    b.memberName = QStringLiteral("欧阳娜娜");
    b.memberLevel = QStringLiteral("金卡");
    b.remark = QStringLiteral("老顾客");
    b.salesperson = QStringLiteral("小李");
    b.operatorName = QStringLiteral("系统管理员");
    for (int i = 0; i < lines; ++i)
        b.lines.append({QStringLiteral("头部深层护理套餐（含洗剪吹）%1").arg(i + 1), QStringLiteral("次"), m("12"),
                        m("99999.5"), m("1199994")});
    b.totalQty = m("12") * Money::fromInt(lines);
    b.total = m("1199994") * Money::fromInt(lines);
    b.amountDue = b.total;
    b.cashPayment = b.total;
    b.points = m("1000");
    b.pointsAfter = m("100000");
    b.billFooter1 = QStringLiteral("谢谢惠顾，欢迎再次光临本店，地址：长安街一号");
    b.billFooter2 = QStringLiteral("电话：010-12345678");
    b.receiptFooter1 = QStringLiteral("谢谢惠顾，欢迎再次光临本店");
    b.receiptFooter2 = QStringLiteral("电话：010-12345678");
    return b;
}

// A top-up receipt with a long heading and a five-digit amount with a half.
TopUpReceipt topUp()
{
    TopUpReceipt t;
    t.heading = QStringLiteral("丽人坊美容美发连锁旗舰店");
    t.date = QStringLiteral("2026-12-13");
    t.printedAt = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0));
    t.cardNumber = QStringLiteral("8001");
    t.memberName = QStringLiteral("欧阳娜娜");
    t.amount = m("99999.5");
    t.balanceBefore = m("100");
    t.handler = QStringLiteral("小李");
    t.remark = QStringLiteral("活动充值");
    t.billFooter1 = QStringLiteral("谢谢惠顾");
    t.receiptFooter1 = QStringLiteral("谢谢惠顾");
    return t;
}

Rpt::Rendered listForm()
{
    ReportForms::Request r = ReportForms::request(ReportForms::Caller::TFcgfx1, {QStringLiteral("999999"),
                                                                                 QStringLiteral("99999999.99")});
    r.shopHeading = QStringLiteral("丽人坊美容美发");
    const Rpt::Report report = ReportForms::build(r);
    Rpt::ListSource rows(report.fields());
    // 60 rows in which the ppgg field gets a long item name and every other field 99999.99, so
    // every column is filled to its widest.
    for (int i = 0; i < 60; ++i) {
        QStringList row;
        for (const QString &f : report.fields())
            row << (f == QStringLiteral("ppgg") ? QStringLiteral("头部深层护理套餐（含洗剪吹）") : QStringLiteral("99999.99"));
        rows.addRow(row);
    }
    return report.layOut(rows);
}

// A printer: the paper sizes its driver offers, its default paper and the
// margins it cannot print in.
struct PrinterModel
{
    const char *name;
    QList<QPageSize> sizes;
    QPageSize defaultSize;
    QMarginsF unprintableMm;
};

const QPageSize A4(QPageSize::A4);
const QPageSize Letter(QPageSize::Letter);
// ExactMatch keeps these custom sizes from being snapped to a nearby standard paper. Form241 is
// 241 × 279.4 mm, and Roll58 is 58 mm wide and 210 mm long.
const QPageSize Form241(QSizeF(241, 279.4), QPageSize::Millimeter, QStringLiteral("241x279mm"), QPageSize::ExactMatch);
const QPageSize Roll58(QSizeF(58, 210), QPageSize::Millimeter, QStringLiteral("58x210mm"), QPageSize::ExactMatch);

// The ink of a page: the box of its non-white pixels, in millimetres.
struct Ink
{
    QRectF box;
    QSizeF pageMm;
};

// Rasterises every page of `pdf` in grey at 100 dpi with pdftoppm into `folder`. For each image it
// finds the box of pixels darker than 200 and converts it at 0.254 mm per pixel. Each PNG is
// removed after reading, so the next call sees only its own pages.
std::vector<Ink> inkOf(const QString &pdf, const QString &folder)
{
    constexpr int Dpi = 100;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-gray"), QStringLiteral("-png"), pdf,
             folder + QStringLiteral("/page")});
    // If pdftoppm cannot run, these expectations fail and no pages are found, which the caller's
    // page-count assertion then reports.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::vector<Ink> pages;
    // The files are sorted by name, which the caller takes as page order.
    QStringList files = QDir(folder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &f : files) {
        const QImage image(QDir(folder).filePath(f));
        const double mmPerPx = 25.4 / Dpi;
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 200 || (image.format() == QImage::Format_Grayscale8 && line[x] < 200)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        Ink ink;
        ink.pageMm = QSizeF(image.width() * mmPerPx, image.height() * mmPerPx);
        // A page with no dark pixel keeps an empty box, which the caller rejects.
        if (right >= 0)
            ink.box = QRectF(left * mmPerPx, top * mmPerPx, (right - left + 1) * mmPerPx,
                             (bottom - top + 1) * mmPerPx);
        pages.push_back(ink);
        QFile::remove(QDir(folder).filePath(f));
    }
    return pages;
}

TEST(PrintPaper, EveryFormStaysInsideThePrintableAreaOfEveryPaper)
{
    // Each printer's margins are the strips it cannot print in. The 241 mm form and the roll have
    // no top or bottom margin because the paper runs on.
    const PrinterModel printers[] = {
        {"A4 office printer", {Letter, A4}, A4, QMarginsF(6.35, 12.7, 6.35, 12.7)},
        {"241 mm continuous form", {A4, Form241}, Form241, QMarginsF(3, 0, 3, 0)},
        {"58 mm roll", {Roll58}, Roll58, QMarginsF(1.5, 0, 1.5, 0)},
    };
    const struct
    {
        const char *name;
        Rpt::Rendered report;
        bool rightEdgeFilled; // the form's last column reaches its right edge
    } forms[] = {
        {"57 mm bill", ReceiptForms::layOutBill(bill(3), ReceiptForm::Narrow), false},
        {"57 mm bill without margins", ReceiptForms::layOutBill(bill(3), ReceiptForm::NarrowNoMargins), false},
        {"57 mm top-up", ReceiptForms::layOutTopUp(topUp(), ReceiptForm::Narrow), false},
        {"full-size bill", ReceiptForms::layOutBill(bill(3), ReceiptForm::FullSize), true},
        {"full-size top-up", ReceiptForms::layOutTopUp(topUp(), ReceiptForm::FullSize), false},
        {"list form", listForm(), true},
    };
    QTemporaryDir dir;
    for (const PrinterModel &printer : printers) {
        for (const auto &form : forms) {
            const std::string what = std::string(form.name) + " on " + printer.name;
            // sheetFor is told the roll is 58 mm wide. The paper chosen can differ from the form's
            // own, which is the case this test exists for.
            const QPageSize sheet = Rpt::sheetFor(form.report, printer.sizes, printer.defaultSize, 58);
            const QSizeF sheetMm = sheet.size(QPageSize::Millimeter);
            // The same PDF path is reused each round. writePdf writes it again and inkOf clears
            // its PNGs.
            const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
            QString error;
            ASSERT_TRUE(Rpt::writePdf(form.report, pdf, sheetMm, printer.unprintableMm, &error)) << error.toStdString();
            const std::vector<Ink> pages = inkOf(pdf, dir.path());
            // There is one raster image per rendered page.
            ASSERT_EQ(int(pages.size()), form.report.pageCount()) << what;
            const QMarginsF &u = printer.unprintableMm;
            // The printable area is the sheet minus the unprintable margins. On A4 with 6.35 and
            // 12.7 mm margins, that is 6.35 to 203.65 mm across and 12.7 to 284.3 mm down.
            const QRectF printable(u.left(), u.top(), sheetMm.width() - u.left() - u.right(),
                                   sheetMm.height() - u.top() - u.bottom());
            for (const Ink &ink : pages) {
                // Every page must carry ink, so a form moved off the page or shrunk to nothing
                // fails.
                ASSERT_FALSE(ink.box.isEmpty()) << what;
                // One pixel of rounding.
                EXPECT_TRUE(printable.adjusted(-0.3, -0.3, 0.3, 0.3).contains(ink.box))
                    << what << ": ink " << ink.box.left() << ".." << ink.box.right() << " x " << ink.box.top() << ".."
                    << ink.box.bottom() << " outside " << printable.left() << ".." << printable.right() << " x "
                    << printable.top() << ".." << printable.bottom();
                // Ink must end within 15 mm of the printable right edge, so scaling or clipping
                // that dropped the form's last column fails.
                if (form.rightEdgeFilled) {
                    EXPECT_GT(ink.box.right(), printable.right() - 15) << what << ": the right-hand column is there";
                }
            }
        }
    }
}

// Which sheet each kind of form asks the printer for.
TEST(PrintPaper, EachFormAsksForItsOwnSheet)
{
    const Rpt::Rendered receipt = ReceiptForms::layOutBill(bill(2), ReceiptForm::Narrow);
    const Rpt::Rendered full = ReceiptForms::layOutBill(bill(2), ReceiptForm::FullSize);
    const Rpt::Rendered list = listForm();
    // A receipt: the roll's width, the receipt's length, whatever the printer's default.
    for (const double roll : {0.0, 58.0, 80.0}) {
        // A roll of 0 falls back to a 58 mm width, and 58 and 80 are used as given. The height is
        // the receipt's own length.
        const QSizeF mm = Rpt::sheetFor(receipt, {A4}, A4, roll).size(QPageSize::Millimeter);
        EXPECT_NEAR(mm.width(), roll > 0 ? roll : 58, 0.1);
        EXPECT_NEAR(mm.height(), receipt.paperMm.height(), 0.1);
    }
    // The full-size form: the continuous form when there is one, else the printer's default paper.
    EXPECT_EQ(Rpt::sheetFor(full, {A4, Form241}, A4).key(), Form241.key());
    // The full-size bill takes the 241 mm form when the printer offers one. Otherwise it takes the
    // default paper, here Letter.
    EXPECT_EQ(Rpt::sheetFor(full, {A4, Letter}, Letter).id(), QPageSize::Letter);
    // A list form: its own A4.
    EXPECT_EQ(Rpt::sheetFor(list, {Letter}, Letter).id(), QPageSize::A4);
    // Print jobs are named after what they print.
    EXPECT_EQ(ReportForms::build(ReportForms::request(ReportForms::Caller::TFkh1)).title.toStdString(), "会员信息表");
    // The bill's title is a fixed label followed by the bill number.
    EXPECT_EQ(full.title.toStdString(), "消费单 XS202612130001");

    // On the roll as designed; on A4 the full-size form is moved in and
    // scaled down to the printable width, never cut.
    const Rpt::Placement onRoll = Rpt::placement(receipt, QSizeF(58, receipt.paperMm.height()), {});
    // On a margin-free sheet of the receipt's own size, the receipt is placed unscaled at the
    // origin.
    EXPECT_EQ(onRoll.scale, 1);
    EXPECT_EQ(onRoll.offsetMm, QPointF());
    const Rpt::Placement onA4 = Rpt::placement(full, QSizeF(210, 297), QMarginsF(6.35, 12.7, 6.35, 12.7));
    // The printable width is 210 − 12.7 = 197.3 mm, and 197.3 / 201 ≈ 0.9816. The form is scaled
    // down, never cut.
    EXPECT_NEAR(onA4.scale, (210 - 12.7) / 201, 1e-9);
    // The offset is 6.35 − 40 × 0.9816 ≈ −32.9 mm, so the point 40 mm into the form lands on the
    // left printable edge.
    EXPECT_NEAR(onA4.offsetMm.x() + 40 * onA4.scale, 6.35, 1e-9);
}

} // namespace
