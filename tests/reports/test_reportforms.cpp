/*
 * Tests for the list forms: each caller's request is built into a report, laid out over rows from
 * a database query or a plain row list, and checked on the rendered pages' text and line commands.
 * The commands are looked up by item name (QRD<n> for data cells, QRL<n> for column titles, e1..e3
 * for totals, QRSysData1 for the page number). Positions are in millimetres: a band x in pixels
 * lands at 10 mm of margin plus Rpt::px(x). The Forms fixture fills a temporary database; the
 * FormTable and ReportEngine tests need no database.
 */
#include "reports/reportforms.h"

#include "db/datamodule.h"
#include "db/dataset.h"
#include "support/tempdb.h"

#include <QHash>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using ReportForms::Caller;
using ReportForms::Form;

// Turns a QString into std::string so gtest can print it and compare it with string literals.
std::string s(const QString &q) { return q.toStdString(); }

// Rows of the list forms at A4 with 10 mm margins: (277 mm = 1046.9 px) less
// the heading 35, the column titles 30 and the footer 20 leaves 961.9 px, room
// for 41 rows of 23 px.
constexpr int RowsPerPage = 41;

// Each test gets a fresh TempDb, so rows added by one test never reach another.
struct Forms : ::testing::Test
{
    TempDb db;

    // Adds n rows to ghs in one transaction; mc is padded to three digits, so row 60 reads 厂商060.
    // A failing ASSERT ends only this helper, not the calling test.
    void addSuppliers(int n)
    {
        Transaction tx(db.connection());
        for (int i = 1; i <= n; ++i)
            ASSERT_TRUE(db.connection().exec(
                "insert into ghs (mc, lxr, lxdh, lxdz) values (:mc, :lxr, :dh, :dz)",
                {{":mc", QStringLiteral("厂商%1").arg(i, 3, 10, QLatin1Char('0'))},
                 {":lxr", QStringLiteral("联系人%1").arg(i)},
                 {":dh", QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'))},
                 {":dz", QStringLiteral("长安街%1号").arg(i)}}))
                << s(db.connection().errorText());
        ASSERT_TRUE(tx.commit());
    }
    // Adds one row to sp; quantity, price and value are given as decimal strings and parsed by
    // Money::parse, so the test controls exact decimals.
    void addStock(const char *code, const char *qty, const char *price, const char *value)
    {
        ASSERT_TRUE(db.connection().exec(
            "insert into sp (lb, txm, ppgg, dw, kcsl, kcjg, kcje) values ('护肤', :t, :p, '瓶', :q, :j, :v)",
            {{":t", QString::fromLatin1(code)}, {":p", QStringLiteral("洗发水") + QString::fromLatin1(code)},
             {":q", Money::parse(QString::fromLatin1(qty))}, {":j", Money::parse(QString::fromLatin1(price))},
             {":v", Money::parse(QString::fromLatin1(value))}}))
            << s(db.connection().errorText());
    }
    // Uses EXPECT rather than ASSERT, so a failed open is reported and the test goes on with a
    // closed query.
    static void open(Dataset &q, const QString &sql)
    {
        q.setStatement(sql);
        EXPECT_TRUE(q.open()) << s(q.lastError());
    }
    // The shop heading comes before each report's own suffix, so the supplier list's page heading
    // becomes 丽人坊厂商信息表.
    static ReportForms::Request withHeading(ReportForms::Request r)
    {
        r.shopHeading = QStringLiteral("丽人坊");
        return r;
    }
};

TEST_F(Forms, SupplierListRepeatsHeadingAndTitlesAndNumbersEveryPage)
{
    struct Case { int rows; int pages; };
    // Page counts follow from RowsPerPage = 41: 0 or 1 rows still give one page, 41 fill it
    // exactly, 42 and 60 need two pages and 83 need three.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{RowsPerPage, 1}, Case{RowsPerPage + 1, 2}, Case{60, 2},
                         Case{2 * RowsPerPage + 1, 3}}) {
        SCOPED_TRACE(c.rows);
        // Each case starts from an empty table so its row count stands alone.
        db.connection().exec("delete from ghs");
        addSuppliers(c.rows);
        Dataset q(db.connection(), "ghs");
        q.setStatement("select * from ghs order by id");
        ASSERT_TRUE(q.open());
        const Rpt::Rendered out = ReportForms::render(withHeading(ReportForms::request(Caller::TFghs1)), q);
        ASSERT_EQ(out.pageCount(), c.pages);
        int rows = 0;
        for (int p = 0; p < out.pageCount(); ++p) {
            const Rpt::Page &page = out.pages[p];
            ASSERT_EQ(page.find("QRLdw").size(), 1);
            EXPECT_EQ(s(page.find("QRLdw")[0].text), "丽人坊厂商信息表");
            const QStringList texts = page.texts();
            for (const char *t : {"名称", "联系人", "联系方式", "联系地址"})
                EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << " on page " << p + 1;
            ASSERT_EQ(page.find("QRSysData1").size(), 1);
            const Rpt::Command number = page.find("QRSysData1")[0];
            // The page number is printed in full-width parentheses around the 1-based page index,
            // e.g. （2） on the second page.
            EXPECT_EQ(s(number.text), "（" + std::to_string(p + 1) + "）");
            // At the foot of the page: 297 - 10 mm margin - 20 px footer,
            // ending at the band's right edge.
            EXPECT_NEAR(number.rect.top(), 297 - 10 - Rpt::px(20), 1e-9);
            EXPECT_NEAR(number.rect.right(), 10 + Rpt::px(718), 1e-9);
            // The number must fit its box whole; the tolerance covers floating rounding.
            EXPECT_LE(Rpt::textWidthMm(number.text, number.font), number.rect.width() + 1e-6);
            // Counting data cells of the first column over all pages checks that no row is lost or
            // repeated at a page break.
            rows += int(page.find("QRD1").size());
        }
        EXPECT_EQ(rows, c.rows);
        // With 60 rows the first page takes 41 and the second the remaining 19, ending with the
        // 60th supplier.
        if (c.rows == 60) {
            EXPECT_EQ(out.pages[0].find("QRD1").size(), RowsPerPage);
            EXPECT_EQ(s(out.pages[1].find("QRD1").last().text), "厂商060");
            EXPECT_EQ(s(out.pages[1].find("QRD4").last().text), "长安街60号");
        }
    }
}

TEST_F(Forms, ColumnsSitAtTheirBoundariesWithTheirAlignment)
{
    addStock("A1", "3", "12.5", "37.5");
    Dataset q(db.connection(), "sp");
    open(q, "select * from sp order by id");
    const Rpt::Rendered out = ReportForms::render(withHeading(ReportForms::request(Caller::TFkcfx1Stock)), q);
    const Rpt::Page &page = out.pages[0];
    // Stock form: 编码 0-130 centre, 商品名称 130-354 left, ... 库存金额 602-718 right.
    const Rpt::Command code = page.find("QRD1")[0];
    EXPECT_EQ(s(code.text), "A1");
    EXPECT_TRUE(code.align & Qt::AlignHCenter);
    // The code column spans 0-130 px, so its centre is at 65 px.
    EXPECT_NEAR(code.rect.center().x(), 10 + Rpt::px(65), 1e-9);
    const Rpt::Command name = page.find("QRD2")[0];
    EXPECT_TRUE(name.align & Qt::AlignLeft);
    // Left-aligned text starts after the column boundary, not on it, which leaves a gap from the
    // line.
    EXPECT_GT(name.rect.left(), 10 + Rpt::px(130));
    const Rpt::Command value = page.find("QRD6")[0];
    EXPECT_EQ(s(value.text), "37.5");
    EXPECT_TRUE(value.align & Qt::AlignRight);
    // Right-aligned text ends a few pixels inside the column's 718 px edge: short of it, but
    // within 6 px.
    EXPECT_LT(value.rect.right(), 10 + Rpt::px(718));
    EXPECT_GT(value.rect.right(), 10 + Rpt::px(712));
    // Title centred over its column, in the framed header.
    const Rpt::Command title = page.find("QRL6")[0];
    EXPECT_EQ(s(title.text), "库存金额");
    // The title is centred over the 602-718 px column, at 660 px.
    EXPECT_NEAR(title.rect.center().x(), 10 + Rpt::px((602 + 718) / 2.0), 1e-9);
    // Vertical lines at the seven boundaries in the header, each detail row and the summary.
    int verticals = 0;
    for (const Rpt::Command &c : page.commands)
        if (c.kind == Rpt::Command::Kind::Line && c.line.x1() == c.line.x2())
            ++verticals;
    // Seven vertical lines in each of three bands (header, the single detail row and the summary)
    // give 21.
    EXPECT_EQ(verticals, 3 * 7);
}

TEST_F(Forms, TotalsAreSummedExactlyOrTakenFromTheCaller)
{
    // 0.1 + 0.2 + 0.7 is 1 exactly, and the quantities carry four decimals.
    addStock("A1", "0.1", "1", "0.1");
    addStock("A2", "0.2", "1", "0.2");
    addStock("A3", "1234567.0001", "1", "0.7");
    Dataset q(db.connection(), "sp");
    open(q, "select * from sp order by id");
    Rpt::Rendered out = ReportForms::render(withHeading(ReportForms::request(Caller::TFkcfx1Stock)), q);
    const Rpt::Page &page = out.pages.last();
    ASSERT_EQ(page.find("e1").size(), 1);
    // Quantities 0.1 + 0.2 + 1234567.0001 sum to 1234567.3001, and values 0.1 + 0.2 + 0.7 to
    // exactly 1, which a binary floating sum would not show as cleanly.
    EXPECT_EQ(s(page.find("e1")[0].text), "1234567.3001");
    EXPECT_EQ(s(page.find("e2")[0].text), "1");
    EXPECT_EQ(s(page.find("QRLzj")[0].text), "总计");
    // The total stands right-aligned in the column of 库存数量 (412-506).
    EXPECT_TRUE(page.find("e1")[0].align & Qt::AlignRight);
    // The total sits 3 px inside the right edge of the quantity column at 506 px.
    EXPECT_NEAR(page.find("e1")[0].rect.right(), 10 + Rpt::px(506 - 3), 1e-9);

    // The caller's status bar texts win.
    out = ReportForms::render(withHeading(ReportForms::request(Caller::TFkcfx1Stock, {"7", "8.5"})), q);
    EXPECT_EQ(s(out.pages.last().find("e1")[0].text), "7");
    EXPECT_EQ(s(out.pages.last().find("e2")[0].text), "8.5");

    // Three totals on the commission form, "总计" centred under the first column.
    ReportForms::Request r = withHeading(ReportForms::request(Caller::TFxstj2, {"1", "2", "3"}));
    // build alone is enough here: the totals come from the request, so no rows are needed to check
    // them.
    Rpt::Report rep = ReportForms::build(r);
    EXPECT_EQ(s(rep.item("e3")->text), "3");
    EXPECT_TRUE(rep.item("QRLzj")->align & Qt::AlignHCenter);
}

TEST_F(Forms, AnEmptyListPrintsAnEmptyReport)
{
    Dataset q(db.connection(), "sp");
    open(q, "select * from sp where 1 = 0");
    const Rpt::Rendered out = ReportForms::render(withHeading(ReportForms::request(Caller::TFkcfx1Stock)), q);
    ASSERT_EQ(out.pageCount(), 1);
    EXPECT_TRUE(out.pages[0].find("QRD1").isEmpty());
    // With no rows the totals still print, as 0, and the page number is （1）.
    EXPECT_EQ(s(out.pages[0].find("e1")[0].text), "0");
    EXPECT_EQ(s(out.pages[0].find("QRSysData1")[0].text), "（1）");

    // A query that was never opened behaves the same.
    Dataset closed(db.connection(), "sp");
    // A query that was never opened gives the same single empty page.
    EXPECT_EQ(ReportForms::render(withHeading(ReportForms::request(Caller::TFsp1)), closed).pageCount(), 1);
}

TEST_F(Forms, ReadingTheRowsLeavesTheQueryAndItsGridsAlone)
{
    addStock("B", "1", "1", "1");
    addStock("A", "2", "1", "2");
    addStock("C", "3", "1", "3");
    Dataset q(db.connection(), "sp");
    open(q, "select * from sp order by id");
    // Sorting by txm descending puts C, B, A, though id order is B, A, C; the printed order must
    // follow the sort.
    q.sortBy("txm", Qt::DescendingOrder);
    q.moveTo(1);
    QSignalSpy changed(&q, &Dataset::changed);
    const Rpt::Rendered out = ReportForms::render(withHeading(ReportForms::request(Caller::TFsp1)), q);
    QStringList codes;
    for (const Rpt::Command &c : out.pages[0].find("QRD1"))
        codes << c.text;
    // In the grid's current order.
    EXPECT_EQ(s(codes.join(',')), "C,B,A");
    // Printing must not move the current record or emit changed, either of which would disturb the
    // grids bound to the query.
    EXPECT_EQ(q.current(), 1);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(Forms, ThePagesKeepTheRowsAsTheyWereWhenPrinted)
{
    // Pages are laid out when they are read, from a snapshot taken at
    // printing: later changes of the query, its closing included, do not reach
    // them, and neither does a row deleted and re-read.
    addStock("A", "1", "1", "1.5");
    addStock("B", "2", "1", "2.25");
    Dataset q(db.connection(), "sp");
    open(q, "select * from sp order by id");
    const Rpt::Rendered out = ReportForms::render(withHeading(ReportForms::request(Caller::TFkcfx1Stock)), q);
    // Every change after render (delete, refresh, re-sort, close) must leave the already rendered
    // pages untouched.
    ASSERT_TRUE(db.connection().exec("delete from sp where txm = 'A'"));
    ASSERT_TRUE(q.refresh());
    ASSERT_TRUE(q.sortBy("txm", Qt::DescendingOrder));
    // The copy is taken after the changes and checked the same way, so a copy carries the snapshot
    // too.
    const Rpt::Rendered copy = out;
    q.close();
    for (const Rpt::Rendered *r : {&out, &copy}) {
        ASSERT_EQ(r->pageCount(), 1);
        QStringList codes;
        for (const Rpt::Command &c : r->pages[0].find("QRD1"))
            codes << c.text;
        EXPECT_EQ(s(codes.join(',')), "A,B");
        // 1.5 + 2.25 sums to 3.75 from the snapshot, though row A has since been deleted.
        EXPECT_EQ(s(r->pages[0].find("e2")[0].text), "3.75");
    }
    // Reading a page again gives the same page.
    EXPECT_EQ(out.pages[0].texts(), out.pages.first().texts());
    // Asking for a page past the last yields an empty page with no commands.
    EXPECT_TRUE(out.pages.value(1).commands.isEmpty());
}

TEST_F(Forms, AFormWithoutDataFieldsStillHasAPageForItsRows)
{
    // A detail band of lines only still takes a row of room per record.
    addSuppliers(RowsPerPage + 1);
    Dataset q(db.connection(), "ghs");
    open(q, "select * from ghs");
    Rpt::Report rep = ReportForms::build(withHeading(ReportForms::request(Caller::TFghs1)));
    for (Rpt::Band &b : rep.bands)
        b.items.removeIf([](const Rpt::Item &i) { return i.kind == Rpt::ItemKind::DataText; });
    ASSERT_TRUE(rep.fields().isEmpty());
    // 42 records with no fields still need two pages, since each record takes a row of height.
    const Rpt::Rendered out = rep.layOut(Rpt::DatasetSource(q, rep.fields()));
    ASSERT_EQ(out.pageCount(), 2);
    EXPECT_EQ(s(out.pages.last().find("QRSysData1")[0].text), "（2）");
}

TEST_F(Forms, CallersReplaceTitlesAndBindTheirFields)
{
    ASSERT_TRUE(db.connection().exec(
        "insert into ysfx (rq, dh, hymc, qk, jsr) values ('2026-12-01', 'YS202612010001', '王五', :qk, '小李')",
        {{":qk", Money::parse(u"88.8")}}))
        << s(db.connection().errorText());
    Dataset q(db.connection(), "ysfx");
    open(q, "select * from ysfx");
    const Rpt::Rendered out = ReportForms::render(withHeading(ReportForms::request(Caller::TFysfx1, {"88.8"})), q);
    const Rpt::Page &page = out.pages[0];
    EXPECT_EQ(s(page.find("QRLdw")[0].text), "丽人坊销售应收明细");
    EXPECT_EQ(s(page.find("QRL3")[0].text), "顾客");
    EXPECT_EQ(s(page.find("QRL4")[0].text), "应收款");
    EXPECT_EQ(s(page.find("QRD3")[0].text), "王五");
    // QRD4 is the right-most column (602-718), QRD5 the handler before it.
    EXPECT_EQ(s(page.find("QRD4")[0].text), "88.8");
    // The amount must lie in the right-most column and the handler before its left boundary at 602
    // px.
    EXPECT_GT(page.find("QRD4")[0].rect.left(), 10 + Rpt::px(602));
    EXPECT_EQ(s(page.find("QRD5")[0].text), "小李");
    EXPECT_LT(page.find("QRD5")[0].rect.right(), 10 + Rpt::px(602));
}

TEST_F(Forms, TheGroupingColumnShowsOnlyWhenTheGridShowsIt)
{
    ASSERT_TRUE(db.connection().exec(
        "insert into xstj1 (fenzu, ppgg, dw, zsl, zje) values ('护肤', '面膜', '片', :q, :j)",
        {{":q", Money::parse(u"2")}, {":j", Money::parse(u"30")}}))
        << s(db.connection().errorText());
    Dataset q(db.connection(), "xstj1");
    open(q, "select * from xstj1");
    for (bool shown : {true, false}) {
        ReportForms::Request r = withHeading(ReportForms::request(Caller::TFxstj1, {"2", "30"}));
        if (shown)
            r.groupTitle = QStringLiteral("类别");
        const Rpt::Page page = ReportForms::render(r, q).pages[0];
        EXPECT_EQ(page.find("QRL6").size(), shown ? 1 : 0);
        ASSERT_EQ(page.find("QRD6").size(), 1);
        EXPECT_EQ(s(page.find("QRD6")[0].text), "护肤");
        // When the grid hides the grouping column its title is left out, but the value is still
        // printed in white, so the column's text is there yet does not show.
        EXPECT_EQ(page.find("QRD6")[0].color, shown ? QColor(Qt::black) : QColor(Qt::white));
        // The caption differs from the stock form: spaced with full-width spaces and left-aligned.
        EXPECT_EQ(s(page.find("QRLzj")[0].text), "总　　计");
        EXPECT_TRUE(page.find("QRLzj")[0].align & Qt::AlignLeft);
    }
}

TEST_F(Forms, TheHeadingIsTheShopsPrintHeadingAndTheReportName)
{
    ASSERT_TRUE(db.connection().exec("update danwei set mcdy = :h", {{":h", QStringLiteral("丽人坊美容美发")}}));
    // Without a data module the heading is empty.
    EXPECT_EQ(s(ReportForms::shopHeading()), ""); // no data module
    TDM1 dm(db.path());
    ASSERT_TRUE(dm.isReady()) << s(dm.errorText());
    // shopHeading reads the print heading through the DM1 global, so the test points it at a local
    // data module for the build.
    DM1 = &dm;
    // Closing the table first checks that reading the heading opens it again rather than failing.
    dm.ATdanwei1.close(); // opened again when closed
    const Rpt::Report rep = ReportForms::build(ReportForms::request(Caller::TFxsgl1));
    // DM1 is cleared before any assertion can end the test, so it never points at the local dm
    // after it is destroyed.
    DM1 = nullptr;
    EXPECT_EQ(s(rep.findBand(Rpt::BandKind::PageHeader)->items[0].text), "丽人坊美容美发会员消费表");
    EXPECT_TRUE(dm.ATdanwei1.isOpen());
}

// Long values in every form: each text stays inside its box (shrunk or cut
// with "…"), so nothing runs into the next column or off the page; a page
// number of many digits prints whole.
TEST(FormTable, LongValuesStayInTheirColumnsInEveryForm)
{
    // 60 characters are far wider than any column, so every such value must be shrunk or cut.
    const QString longName = QString(60, QChar(u'名'));
    // Callers are numbered from 0 through TFyyrb1, so the loop covers each of them.
    for (int i = 0; i <= int(Caller::TFyyrb1); ++i) {
        const ReportForms::Request r = ReportForms::request(Caller(i));
        SCOPED_TRACE(s(ReportForms::layout(r.form).name + " " + r.headingSuffix));
        const Rpt::Report rep = ReportForms::build(r);
        // Document numbers, dates, card numbers and telephones as they come,
        // every other field a long name or a large amount.
        const QHash<QString, QString> kept = {{"dh", "XS202612120001"},     {"rq", "2026-12-12"},
                                              {"hybm", "8000123456"},        {"bm", "8000123456"},
                                              {"lxdh", "13912345678"},       {"csrq", "19900102"}};
        Rpt::ListSource rows(rep.fields());
        for (int n = 0; n < 2; ++n) {
            QStringList values;
            for (const QString &f : rep.fields())
                values << kept.value(f.toLower(), n == 0 ? longName : QStringLiteral("9999999999.99"));
            rows.addRow(values);
        }
        const Rpt::Rendered out = rep.layOut(rows);
        ASSERT_GE(out.pageCount(), 1);
        int cut = 0;
        for (const Rpt::Command &c : out.pages[0].commands) {
            if (c.kind != Rpt::Command::Kind::Text)
                continue;
            EXPECT_LE(Rpt::textWidthMm(c.text, c.font), c.rect.width() + 1e-6) << s(c.name) << " " << s(c.text);
            // 10 mm and 200 mm are the margins of the 210 mm wide page, so no text may go past
            // either.
            EXPECT_GE(c.rect.left(), 10 - 1e-6) << s(c.name);
            EXPECT_LE(c.rect.right(), 200 + 1e-6) << s(c.name);
            if (c.text.endsWith(u'…'))
                ++cut;
            // Document numbers, dates, cards and telephones are never cut.
            for (const QString &whole : kept)
                EXPECT_FALSE(c.text.endsWith(u'…') && whole.startsWith(c.text.chopped(1))) << s(c.name) << " " << s(c.text);
        }
        // At least one text per form must be cut, or the long name did not test cutting at all.
        EXPECT_GT(cut, 0) << "the long name is cut somewhere";
    }
}

TEST(ReportEngine, APageNumberPrintsWholeAndOtherTextsFitTheirBox)
{
    Rpt::Command number;
    number.kind = Rpt::Command::Kind::Text;
    number.text = QStringLiteral("（123456）");
    number.font = Rpt::font(Rpt::SongTi, 9);
    number.rect = QRectF(190, 280, 5, 5);
    number.align = Qt::AlignRight | Qt::AlignVCenter;
    // With false the text stays whole: the 5 mm box is widened to the text's width to its left,
    // keeping the right edge at 195 mm.
    Rpt::fitText(number, false);
    EXPECT_EQ(s(number.text), "（123456）");
    EXPECT_DOUBLE_EQ(number.rect.right(), 195);
    EXPECT_NEAR(number.rect.width(), Rpt::textWidthMm(number.text, number.font), 1e-9);

    Rpt::Command name = number;
    name.rect = QRectF(10, 10, 20, 5);
    name.font = Rpt::font(Rpt::SongTi, 10);
    // Slightly too wide: shrunk, whole.
    name.text = QStringLiteral("一二三四五六七八");
    const double width = Rpt::textWidthMm(name.text, name.font);
    // Being 10 % too wide is within the shrink range, so the font gets smaller and the text stays
    // whole.
    name.rect.setWidth(width * 0.9);
    Rpt::fitText(name, true);
    EXPECT_EQ(s(name.text), "一二三四五六七八");
    EXPECT_LT(name.font.pointSizeF(), 10);
    EXPECT_LE(Rpt::textWidthMm(name.text, name.font), name.rect.width() + 1e-9);
    // Far too wide: the smallest size, cut with "…".
    name.font = Rpt::font(Rpt::SongTi, 10);
    name.text = QString(40, QChar(u'名'));
    Rpt::fitText(name, true);
    EXPECT_TRUE(name.text.endsWith(u'…'));
    // 40 characters cannot fit even at the smallest size, 10 pt times MinShrink, so the text is
    // cut and ends with ….
    EXPECT_DOUBLE_EQ(name.font.pointSizeF(), 10 * Rpt::MinShrink);
    EXPECT_LE(Rpt::textWidthMm(name.text, name.font), name.rect.width() + 1e-9);
}

TEST(FormTable, EveryLayoutSpansTheBandAndEveryCallerFillsItsColumns)
{
    // Seventeen layouts exist; a layout added or removed fails here first.
    ASSERT_EQ(ReportForms::layouts().size(), 17);
    for (const ReportForms::Layout &l : ReportForms::layouts()) {
        SCOPED_TRACE(s(l.name));
        int left = 0;
        for (const ReportForms::Column &c : l.columns) {
            // Column right edges must rise strictly, so no column has zero or negative width.
            EXPECT_GT(c.right, left);
            left = c.right;
        }
        // The last column ends at 718 px, the full band width.
        EXPECT_EQ(left, 718);
        // A layout has both a totals column list and a caption, or neither.
        EXPECT_EQ(l.totalsUnder.isEmpty(), l.totalCaption.isEmpty());
    }
    for (int i = 0; i <= int(Caller::TFyyrb1); ++i) {
        const ReportForms::Request r = ReportForms::request(Caller(i));
        const ReportForms::Layout &l = ReportForms::layout(r.form);
        SCOPED_TRACE(s(l.name + " " + r.headingSuffix));
        EXPECT_FALSE(r.headingSuffix.isEmpty());
        EXPECT_EQ(r.fields.size(), l.columns.size());
        // Each caller must bind a field to every column's QRD<n> item, so no column prints empty.
        for (const ReportForms::Column &c : l.columns)
            EXPECT_FALSE(r.fields.value(QStringLiteral("QRD%1").arg(c.number)).isEmpty()) << c.number;
    }
}

} // namespace
