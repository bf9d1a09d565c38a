/*
 * Checks the Rpt::Report band engine: rows from a ListSource fill detail bands page by page
 * between headers and a page footer. A title goes on the first page only, and a summary goes after
 * the last row. Most cases use smallReport, whose sizes make the fit easy to count. Other tests
 * cover exact sums, frames and lines as line commands, progress callbacks, painting on an image,
 * writing a PDF and printing to a QPrinter.
 */
#include "reports/reportengine.h"

#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string s(const QString &q) { return q.toStdString(); }

// A small page: 100 mm body height, header 10, column header 10, footer 10,
// detail 10 and summary 15 millimetres: 7 detail rows fit on a page.
Rpt::Report smallReport(bool withTitle, bool withSummary)
{
    Rpt::Report r;
    // The 5 mm side and 10 mm top and bottom margins leave a body 90 mm wide and 100 mm tall. Its
    // footer band starts at 120 - 10 - 10 = 100.
    r.paperMm = QSizeF(100, 120);
    r.marginsMm = QMarginsF(5, 10, 5, 10);
    // Every label is 50 × 5 mm at its band's origin; the tests look items up by name only.
    auto label = [](const QString &name, const QString &text) {
        Rpt::Item i;
        i.name = name;
        i.text = text;
        i.rect = QRectF(0, 0, 50, 5);
        return i;
    };
    if (withTitle) {
        Rpt::Band &t = r.band(Rpt::BandKind::Title);
        t.height = 20;
        t.add(label("T", "Title"));
    }
    Rpt::Band &h = r.band(Rpt::BandKind::PageHeader);
    h.height = 10;
    h.add(label("H", "Heading"));
    Rpt::Band &c = r.band(Rpt::BandKind::ColumnHeader);
    c.height = 10;
    c.add(label("C", "Column"));
    Rpt::Band &d = r.band(Rpt::BandKind::Detail);
    d.height = 10;
    Rpt::Item data;
    data.kind = Rpt::ItemKind::DataText;
    data.name = "D";
    data.field = "name";
    data.rect = QRectF(0, 0, 50, 10);
    d.add(data);
    if (withSummary) {
        Rpt::Band &sum = r.band(Rpt::BandKind::Summary);
        sum.height = 15;
        Rpt::Item total;
        total.kind = Rpt::ItemKind::Sum;
        total.name = "S";
        total.field = "amount";
        total.rect = QRectF(0, 0, 50, 15);
        sum.add(total);
    }
    Rpt::Band &f = r.band(Rpt::BandKind::PageFooter);
    f.height = 10;
    Rpt::Item number;
    number.kind = Rpt::ItemKind::PageNumber;
    number.name = "P";
    // The page number is appended to this text, so page 2 reads "（2".
    number.text = "（";
    number.rect = QRectF(80, 0, 10, 10);
    f.add(number);
    return r;
}

// Each row gets a distinct name, row1 to rowN, and the same amount, so sums are easy to predict.
Rpt::ListSource rows(int n, const QString &amount = "1")
{
    Rpt::ListSource src({"name", "amount"});
    for (int i = 0; i < n; ++i)
        src.addRow({QStringLiteral("row%1").arg(i + 1), amount});
    return src;
}

TEST(ReportEngine, PagesFollowTheRowsThatFit)
{
    // Body 100 mm: headers 20 and footer 10 leave 70 mm, seven rows of 10.
    // The title band (20 mm, first page only) leaves five rows on page 1; the
    // summary (15 mm) needs room after the last row.
    struct Case { int rows; bool title; bool summary; int pages; int rowsOnFirst; };
    // For example, six rows with a summary use 60 of the 70 mm, and the 10 mm left is less than
    // the summary's 15. All six rows stay on page 1 and the summary takes page 2. With five rows,
    // 20 mm is left and everything fits on one page.
    const Case cases[] = {
        {0, false, false, 1, 0}, {1, false, false, 1, 1}, {7, false, false, 1, 7}, {8, false, false, 2, 7},
        {14, false, false, 2, 7}, {15, false, false, 3, 7}, {5, true, false, 1, 5}, {6, true, false, 2, 5},
        {12, true, false, 2, 5}, {13, true, false, 3, 5}, {5, false, true, 1, 5}, {6, false, true, 2, 6},
        {7, false, true, 2, 7}, {0, true, true, 1, 0},
    };
    for (const Case &c : cases) {
        const Rpt::Rendered out = smallReport(c.title, c.summary).layOut(rows(c.rows));
        SCOPED_TRACE(testing::Message() << "rows " << c.rows << " title " << c.title << " summary " << c.summary);
        ASSERT_EQ(out.pageCount(), c.pages);
        EXPECT_EQ(out.pages[0].find("D").size(), c.rowsOnFirst);
        int details = 0;
        for (int p = 0; p < out.pageCount(); ++p) {
            const Rpt::Page &page = out.pages[p];
            details += int(page.find("D").size());
            // Headers on every page, the title on the first only, the page
            // number at the foot of every page, the last included.
            EXPECT_EQ(page.find("H").size(), 1);
            EXPECT_EQ(page.find("C").size(), 1);
            EXPECT_EQ(page.find("T").size(), c.title && p == 0 ? 1 : 0);
            ASSERT_EQ(page.find("P").size(), 1);
            EXPECT_EQ(s(page.find("P")[0].text), "（" + std::to_string(p + 1));
            EXPECT_DOUBLE_EQ(page.find("P")[0].rect.top(), 100.0); // 120 - 10 margin - 10 footer
            // Nothing runs into the footer.
            for (const Rpt::Command &cmd : page.commands)
                if (cmd.name == "D" || cmd.name == "S") {
                    // 100 is where the footer begins.
                    EXPECT_LE(cmd.rect.bottom(), 100.0 + 1e-9);
                }
        }
        EXPECT_EQ(details, c.rows);
        // The summary once, on the last page.
        EXPECT_EQ(out.pages.last().find("S").size(), c.summary ? 1 : 0);
    }
}

TEST(ReportEngine, RowsKeepTheirOrderAndPlaceBelowTheHeaders)
{
    // Nine rows make seven on page 1 and two on page 2.
    const Rpt::Rendered out = smallReport(false, false).layOut(rows(9));
    QStringList names;
    for (const Rpt::Page &p : out.pages)
        for (const Rpt::Command &c : p.find("D"))
            names << c.text;
    EXPECT_EQ(s(names.join(',')), "row1,row2,row3,row4,row5,row6,row7,row8,row9");
    // Margins are part of the page coordinates: first row at 10 + 20, x at 5.
    const Rpt::Command first = out.pages[0].find("D")[0];
    // 10 mm top margin, plus the 10 mm page header, plus the 10 mm column header, gives 30. Page 2
    // has no title, so its rows start at the same height.
    EXPECT_DOUBLE_EQ(first.rect.top(), 30.0);
    EXPECT_DOUBLE_EQ(first.rect.left(), 5.0);
    EXPECT_DOUBLE_EQ(out.pages[1].find("D")[0].rect.top(), 30.0);
}

TEST(ReportEngine, SumsAreExact)
{
    // A tenth a thousand times in floating point is not 100.
    const Rpt::Rendered out = smallReport(false, true).layOut(rows(1000, "0.1"));
    ASSERT_EQ(out.pages.last().find("S").size(), 1);
    EXPECT_EQ(s(out.pages.last().find("S")[0].text), "100");

    Rpt::ListSource mixed({"name", "amount"});
    for (const char *a : {"12.3456", "-0.0001", "99999999.9999", "", "-12.3455"})
        mixed.addRow({"x", QString::fromLatin1(a)});
    // 12.3456 - 0.0001 - 12.3455 cancel to zero, so the sum keeps all four decimals of
    // 99999999.9999.
    EXPECT_EQ(s(smallReport(false, true).layOut(mixed).pages.last().find("S")[0].text), "99999999.9999");
}

TEST(ReportEngine, ABandTallerThanThePageStillEnds)
{
    Rpt::Report r = smallReport(false, false);
    // A 500 mm detail band never fits the 70 mm left on a page, yet layout must still finish. It
    // places one row per page, so three rows make three pages.
    r.band(Rpt::BandKind::Detail).height = 500;
    const Rpt::Rendered out = r.layOut(rows(3));
    EXPECT_EQ(out.pageCount(), 3);
}

TEST(ReportEngine, ProgressReportsEveryPage)
{
    QList<int> pages;
    int lastPercent = -1;
    // The callback gets the page number and a percentage. Twenty rows at seven a page make three
    // calls, and the percentage never goes down and ends at 100.
    smallReport(false, false).layOut(rows(20), [&](int page, int percent) {
        pages << page;
        EXPECT_GE(percent, lastPercent);
        lastPercent = percent;
    });
    EXPECT_EQ(pages, (QList<int>{1, 2, 3}));
    EXPECT_EQ(lastPercent, 100);
}

TEST(ReportEngine, PagesAreLaidOutWhenReadFromTheirOwnCopyOfTheRows)
{
    Rpt::Rendered out;
    {
        // The source lives only in this block, so the pages must stay readable after it is gone,
        // and the row added after layOut must not show up in them.
        Rpt::ListSource src = rows(20, "2.5");
        out = smallReport(true, true).layOut(src);
        src.addRow({"later", "100"}); // not part of the report
    }
    // 5 rows on page 1 (title), 7 on page 2, 8 left: 7 on page 3, 1 and the summary on page 4.
    ASSERT_EQ(out.pageCount(), 4);
    QStringList seen;
    int number = 0;
    for (const Rpt::Page &page : out.pages) {
        ++number;
        EXPECT_EQ(s(page.find("P")[0].text), "（" + std::to_string(number)) << number;
        for (const Rpt::Command &c : page.find("D"))
            seen << c.text;
    }
    EXPECT_EQ(number, 4);
    EXPECT_EQ(seen.size(), 20);
    EXPECT_EQ(s(seen.first()), "row1");
    EXPECT_EQ(s(seen.last()), "row20");
    EXPECT_EQ(out.pages[3].find("D").size(), 1);
    // Twenty rows of 2.5 sum to 50.
    EXPECT_EQ(s(out.pages.last().find("S")[0].text), "50");
    EXPECT_EQ(out.pages[1].texts(), out.pages.at(1).texts());
    // Reading a page past the end through value() gives an empty default page rather than failing.
    EXPECT_TRUE(out.pages.value(4).commands.isEmpty());
    EXPECT_TRUE(Rpt::Rendered().pages.isEmpty());
}

TEST(ReportEngine, LinesAndFramesBecomeLineCommands)
{
    Rpt::Report r;
    r.paperMm = QSizeF(100, 100);
    r.marginsMm = QMarginsF(10, 10, 10, 10);
    Rpt::Band &h = r.band(Rpt::BandKind::PageHeader);
    h.height = 20;
    Rpt::Item frame;
    frame.kind = Rpt::ItemKind::Frame;
    frame.name = "F";
    // The frame spans band y 5 to 15, which is page y 15 to 25 below the 10 mm margin, and x 10 to
    // 90. It yields only its top and bottom lines. The vertical line lands at 10 + 30 = 40.
    frame.rect = QRectF(0, 5, 80, 10);
    h.add(frame);
    Rpt::Item v;
    v.kind = Rpt::ItemKind::VLine;
    v.name = "V";
    v.rect = QRectF(30, 5, 0, 10);
    h.add(v);
    const Rpt::Page page = r.layOut(Rpt::ListSource()).pages[0];
    QList<QLineF> lines;
    for (const Rpt::Command &c : page.commands)
        if (c.kind == Rpt::Command::Kind::Line)
            lines << c.line;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QLineF(10, 15, 90, 15));
    EXPECT_EQ(lines[1], QLineF(10, 25, 90, 25));
    EXPECT_EQ(lines[2], QLineF(40, 15, 40, 25));
}

TEST(ReportEngine, PaintsOnAnImageAndWritesAPdf)
{
    const Rpt::Rendered out = smallReport(true, true).layOut(rows(3));
    // At 4 pixels per millimetre, 400 × 480 pixels covers the whole 100 × 120 mm page.
    QImage image(400, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        Rpt::paintPage(p, out.pages[0], 4.0);
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    // More than 50 dark pixels shows that the page's text and lines were actually drawn.
    EXPECT_GT(dark, 50);

    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    QString error;
    ASSERT_TRUE(Rpt::writePdf(out, path, &error)) << s(error);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Requiring a newline, carriage return or space after "/Type /Page" keeps the "/Type /Pages"
    // node out of the count.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1)
        << "one page expected";

    // The folder does not exist, so writing fails and the error text must say why.
    EXPECT_FALSE(Rpt::writePdf(out, dir.filePath("missing/folder/out.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportEngine, PrintsOnAPrinterWithTheReportsPaperAndJobName)
{
    Rpt::Report r = smallReport(false, false);
    r.paperMm = QSizeF(210, 297);
    r.title = QStringLiteral("打印预览");
    // A4 leaves 297 - 20 = 277 mm of body, and 277 - 30 = 247 mm for rows, which is 24 rows of 10.
    // Forty rows therefore take 24 + 16 over two pages.
    const Rpt::Rendered out = r.layOut(rows(40)); // 24 rows a page on A4 here
    ASSERT_EQ(out.pageCount(), 2);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    // The printer starts on Letter, so finding A4 afterwards shows that printOn switched it to the
    // report's paper.
    printer.setPageSize(QPageSize(QPageSize::Letter));
    QString error;
    ASSERT_TRUE(Rpt::printOn(out, printer, &error)) << s(error);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(s(printer.docName()), "打印预览");
    QFile f(dir.filePath("print.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));

    // A receipt keeps the paper the printer holds.
    Rpt::Rendered receipt = out;
    // With printerPaper set, printOn leaves the printer's Letter paper in place.
    receipt.printerPaper = true;
    printer.setPageSize(QPageSize(QPageSize::Letter));
    ASSERT_TRUE(Rpt::printOn(receipt, printer, &error)) << s(error);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
}

} // namespace
