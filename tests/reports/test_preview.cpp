/*
 * Exercises the preview window's navigation, zoom, printing, PDF saving and closing, with dialogs
 * and printers routed to test handlers. The fixture installs a print handler that records each
 * Rendered report, and tests add their own handlers for printer availability and modal dialogs.
 * The destructor clears all three so nothing carries into the next test. Buttons are found by
 * object name and clicked, and effects are read back from the page-panel label, the recorded
 * messages and the printed list. The last test goes through ReportForms::preview and checks which
 * window each caller opens and that it deletes itself.
 */
#include "reports/Udypreview1.h"
#include "reports/reportforms.h"

#include "db/dataset.h"
#include "support/msgrecorder.h"
#include "support/tempdb.h"
#include "widgets/modal.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Lets EXPECT_EQ compare, and print on failure, std::string rather than QString.
std::string s(const QString &q) { return q.toStdString(); }

// A report of `pages` pages of a few lines each.
Rpt::Rendered pagesOf(int pages)
{
    // A 100 mm paper with 10 mm margins leaves 80 mm of height, and 20 mm detail bands fit four to
    // a page. So pages*4 rows lay out to exactly `pages` pages, as the tests' page counts rely on.
    Rpt::Report r;
    r.paperMm = QSizeF(100, 100);
    r.marginsMm = QMarginsF(10, 10, 10, 10);
    Rpt::Band &d = r.band(Rpt::BandKind::Detail);
    d.height = 20;
    Rpt::Item i;
    i.kind = Rpt::ItemKind::DataText;
    i.name = "D";
    i.field = "n";
    i.rect = QRectF(0, 0, 50, 10);
    d.add(i);
    Rpt::ListSource rows({"n"});
    for (int k = 0; k < pages * 4; ++k)
        rows.addRow({QString::number(k)});
    return r.layOut(rows);
}

// Installs handlers for the dialogs and the printers, and puts them back.
struct Preview : ::testing::Test
{
    MsgRecorder messages;
    QList<Rpt::Rendered> printed;

    Preview()
    {
        // Set in the constructor so every test records prints by default. A test may replace it,
        // as PrinterFailureIsShown does.
        Rpt::Printers::setPrintHandler([this](const Rpt::Rendered &r, QString *) {
            printed << r;
            return true;
        });
    }
    ~Preview() override
    {
        // These hooks are set on the classes, not on a window, so a handler capturing a finished
        // test's locals must not stay installed.
        Modal::setHandler({});
        Rpt::Printers::setAvailableHandler({});
        Rpt::Printers::setPrintHandler({});
    }
    static void click(QWidget &w, const char *name)
    {
        // An ASSERT failure here only returns from click, so the test continues and its next
        // expectation reports the effect.
        auto *b = w.findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // The panel text has the form " 第 n 页 共 m 页", with a leading space.
    static QString panel(QWidget &w) { return w.findChild<QLabel *>("Panel1")->text(); }
};

TEST_F(Preview, PagePanelFollowsNavigation)
{
    TFdyPreview1 w;
    w.setReport(pagesOf(3));
    EXPECT_EQ(s(panel(w)), " 第 1 页 共 3 页");
    // Button, then the page shown after it.
    const std::pair<const char *, int> steps[] = {
        {"SB2", 1}, {"SB3", 2}, {"SB3", 3}, {"SB3", 3}, {"SB2", 2}, {"SB1", 1}, {"SB4", 3}, {"SB1", 1},
    };
    // SB2 on page 1 keeps page 1, and SB3 steps up to 3 and stays there. SB2 then steps back, and
    // SB1 and SB4 jump to the first and last page. Both ends clamp instead of wrapping.
    for (const auto &[button, page] : steps) {
        click(w, button);
        EXPECT_EQ(w.currentPage(), page) << button;
        EXPECT_EQ(s(panel(w)), " 第 " + std::to_string(page) + " 页 共 3 页") << button;
    }
    // The out-of-range page numbers 0 and 4 are ignored, and page 1 stays shown.
    w.goToPage(0);
    w.goToPage(4);
    EXPECT_EQ(w.currentPage(), 1);
}

TEST_F(Preview, TheViewPaintsTheCurrentPage)
{
    ReportForms::Request r = ReportForms::request(ReportForms::Caller::TFghs1);
    r.shopHeading = QStringLiteral("丽人坊");
    Rpt::ListSource rows({"mc", "lxr", "lxdh", "lxdz"});
    for (int i = 0; i < 50; ++i)
        rows.addRow({QStringLiteral("厂商%1").arg(i), "张三", "123", "北京"});
    TFdyPreview1 w;
    w.resize(1000, 800);
    w.setReport(ReportForms::build(r).layOut(rows));
    w.show();
    auto *sheet = w.findChild<QWidget *>("PageSheet");
    // Counts pixels with a grey level below 60, as a measure of how much text is drawn.
    auto darkPixels = [](const QImage &image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 60;
        return dark;
    };
    const QImage first = sheet->grab().toImage();
    w.goToPage(2);
    const QImage second = sheet->grab().toImage();
    EXPECT_GT(darkPixels(first), darkPixels(second)); // 41 rows against 9
    // Page 2 still has over 200 dark pixels, so it is drawn rather than left blank.
    EXPECT_GT(darkPixels(second), 200);
    // With REPORT_SAMPLES set to a folder, a screenshot of the whole window is saved there for
    // inspection.
    if (qEnvironmentVariableIsSet("REPORT_SAMPLES"))
        w.grab().save(qEnvironmentVariable("REPORT_SAMPLES") + "/preview.png");
}

TEST_F(Preview, TheShownPageIsTheCurrentPageOfTheReport)
{
    TFdyPreview1 w;
    w.setReport(pagesOf(3));
    // The repeated 2 checks that going to the page already shown keeps it.
    for (int page : {1, 3, 2, 2}) {
        w.goToPage(page);
        // goToPage is one-based while pages is zero-based, hence page - 1.
        EXPECT_EQ(w.shownPage().texts(), w.report().pages.at(page - 1).texts()) << page;
    }
    // A new report replaces the page shown.
    Rpt::Report r;
    r.paperMm = QSizeF(100, 100);
    Rpt::Item label;
    label.name = "L";
    label.text = "另一份";
    label.rect = QRectF(0, 0, 50, 10);
    r.band(Rpt::BandKind::PageHeader).height = 10;
    r.band(Rpt::BandKind::PageHeader).add(label);
    // An empty ListSource still lays out one page carrying the page header's label.
    w.setReport(r.layOut(Rpt::ListSource()));
    EXPECT_EQ(s(w.shownPage().texts().join('|')), "另一份");
}

TEST_F(Preview, PageCountFollowsTheRendering)
{
    TFdyPreview1 w;
    // With no report set, the total follows the page number given to pageReady, first 1 and then
    // 2, while the current page stays 1.
    w.pageReady(1, 30);
    EXPECT_EQ(s(panel(w)), " 第 1 页 共 1 页");
    w.pageReady(2, 60);
    EXPECT_EQ(s(panel(w)), " 第 1 页 共 2 页");
}

TEST_F(Preview, ZoomEntriesScaleThePage)
{
    TFdyPreview1 w;
    w.resize(900, 700);
    w.setReport(pagesOf(1));
    QMenu *menu = w.zoomMenu();
    ASSERT_EQ(menu->actions().size(), 4);
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    EXPECT_EQ(s(texts.join('|')), "缩放—全屏|缩放—页宽|缩放—100%（实际打印效果）|缩放—50%");
    // A new window starts at actual size.
    EXPECT_EQ(w.zoom(), TFdyPreview1::Zoom::Actual);
    // The button opens the menu just below itself.
    w.show();
    auto *button = w.findChild<QToolButton *>("SB5");
    click(w, "SB5");
    EXPECT_TRUE(menu->isVisible());
    // The menu's top-left corner is the button's bottom-left corner in global coordinates.
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
    menu->hide();
    // Actual size is the reference, and the 50% entry must give exactly half of it.
    const double actual = w.dotsPerMm();
    menu->actions()[3]->trigger();
    EXPECT_DOUBLE_EQ(w.dotsPerMm(), actual / 2);
    menu->actions()[0]->trigger();
    const double whole = w.dotsPerMm();
    menu->actions()[1]->trigger();
    // The page is square: fitting the width is at least as large as fitting it whole.
    EXPECT_GE(w.dotsPerMm(), whole);
    // After fitting the width, the page must not be wider than the widget named QRPreview1.
    auto *sheet = w.findChild<QWidget *>("PageSheet");
    EXPECT_LE(sheet->width(), w.findChild<QWidget *>("QRPreview1")->width());
}

TEST_F(Preview, WithoutAPrinterSetupAndPrintWarn)
{
    // Returning false stands for no printer. Setup (SB6) and print (SB7) must each warn once and
    // print nothing.
    Rpt::Printers::setAvailableHandler([] { return false; });
    TFdyPreview1 w;
    w.setReport(pagesOf(2));
    for (const char *button : {"SB6", "SB7"}) {
        // Cleared per button so that each click is checked for exactly one message.
        messages.clear();
        click(w, button);
        ASSERT_EQ(messages.messages.size(), 1u) << button;
        EXPECT_EQ(s(messages.messages[0].caption), "警告");
        EXPECT_EQ(messages.messages[0].icon, Msg::Icon::Warning);
        EXPECT_EQ(s(messages.messages[0].text), "找不到打印机，请安装打印机！");
    }
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(Preview, WithAPrinterSetupOpensTheDialogAndPrintSendsEveryPage)
{
    Rpt::Printers::setAvailableHandler([] { return true; });
    QStringList dialogs;
    // Rejecting every dialog cancels the setup, and the handler also checks that the dialog is a
    // QPrintDialog.
    Modal::setHandler([&](QDialog &d) {
        dialogs << d.objectName();
        EXPECT_NE(qobject_cast<QPrintDialog *>(&d), nullptr);
        return int(QDialog::Rejected);
    });
    TFdyPreview1 w;
    w.setReport(pagesOf(3));
    click(w, "SB6");
    EXPECT_EQ(s(dialogs.join(',')), "PrinterSetupDialog");
    click(w, "SB7");
    ASSERT_EQ(printed.size(), 1);
    // One print call carries the whole report, all three pages in one Rendered.
    EXPECT_EQ(printed[0].pageCount(), 3);
    // The context menu repeats print, setup and close, on a right click on the page.
    w.show();
    auto *sheet = w.findChild<QWidget *>("PageSheet");
    // The event goes straight to the page sheet at its point (30, 30), with no real mouse
    // involved.
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(30, 30), sheet->mapToGlobal(QPoint(30, 30)));
    QApplication::sendEvent(sheet, &right);
    EXPECT_TRUE(w.contextMenu()->isVisible());
    w.contextMenu()->hide();
    QStringList texts;
    for (QAction *a : w.contextMenu()->actions())
        texts << a->text();
    EXPECT_EQ(s(texts.join('|')), "打印|设置|关闭");
    // The entries are print, setup and close, in the order checked above.
    w.contextMenu()->actions()[0]->trigger();
    ASSERT_EQ(printed.size(), 2);
    // Until the operator accepts the setup the report's own paper is used;
    // afterwards the printer's paper as set.
    EXPECT_FALSE(printed[1].printerPaper);
    // Accepting the setup this time makes later prints carry printerPaper.
    Modal::setHandler([](QDialog &) { return int(QDialog::Accepted); });
    w.contextMenu()->actions()[1]->trigger();
    click(w, "SB7");
    ASSERT_EQ(printed.size(), 3);
    EXPECT_TRUE(printed[2].printerPaper);
    // The whole sequence shows no message.
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Preview, PrinterFailureIsShown)
{
    Rpt::Printers::setAvailableHandler([] { return true; });
    // The handler fails and fills in the error text, which the window wraps as 没有打印：…。
    Rpt::Printers::setPrintHandler([](const Rpt::Rendered &, QString *error) {
        *error = QStringLiteral("打印机脱机");
        return false;
    });
    TFdyPreview1 w;
    w.setReport(pagesOf(1));
    click(w, "SB7");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(s(messages.lastText()), "没有打印：打印机脱机。");
}

TEST_F(Preview, CloseEscapeAndTheContextMenuCloseTheWindow)
{
    // Case 0 is the SB8 button, 1 the Escape key and 2 the context menu's third entry, each on a
    // fresh window.
    for (int how = 0; how < 3; ++how) {
        TFdyPreview1 w;
        w.setReport(pagesOf(1));
        w.show();
        ASSERT_TRUE(w.isVisible());
        if (how == 0)
            click(w, "SB8");
        else if (how == 1)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.contextMenu()->actions()[2]->trigger();
        EXPECT_FALSE(w.isVisible()) << how;
    }
}

TEST_F(Preview, SavesThePagesAsPdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("供应商.pdf");
    // The handler stands in for the file dialog: it selects the target and accepts, so SBpdf saves
    // without operator input.
    Modal::setHandler([&](QDialog &d) {
        auto *files = qobject_cast<QFileDialog *>(&d);
        EXPECT_NE(files, nullptr);
        if (files)
            files->selectFile(path);
        return int(QDialog::Accepted);
    });
    TFdyPreview1 w;
    w.setReport(pagesOf(2));
    click(w, "SBpdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // PDF files begin with %PDF.
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    EXPECT_EQ(s(messages.lastText()), "PDF文件已保存！");

    // An existing file is only replaced when the operator agrees.
    f.close();
    messages.clear();
    // The next question is answered Cancel, meaning the file is not overwritten.
    messages.answers.push_back(Msg::Answer::Cancel);
    // At 3 bytes the file shows any rewrite, since a saved PDF would be larger.
    QFile::resize(path, 3);
    click(w, "SBpdf");
    EXPECT_EQ(QFileInfo(path).size(), 3);
    EXPECT_EQ(s(messages.lastText()), "文件已存在，是否覆盖？");
}

TEST_F(Preview, FormsOpenAFreshPreviewThatFreesItself)
{
    TempDb db;
    // With one row in ghs, the TFghs1 preview has a single page.
    ASSERT_TRUE(db.connection().exec("insert into ghs (mc) values ('甲')"));
    Dataset q(db.connection(), "ghs");
    q.setStatement("select * from ghs");
    ASSERT_TRUE(q.open());

    struct Case { ReportForms::Caller caller; const char *window; };
    const Case cases[] = {{ReportForms::Caller::TFghs1, "TFdyPreview1"},
                          {ReportForms::Caller::TFxstj1, "StandardPreview"}};
    for (const Case &c : cases) {
        QPointer<QDialog> seen;
        QString name, caption, panelText;
        bool standard = false;
        // The handler records the dialog instead of showing it. seen turns null once the dialog is
        // deleted.
        Modal::setHandler([&](QDialog &d) {
            seen = &d;
            name = d.objectName();
            caption = d.windowTitle();
            standard = qobject_cast<QPrintPreviewDialog *>(&d) != nullptr;
            if (auto *p = qobject_cast<TFdyPreview1 *>(&d))
                panelText = panel(*p);
            return int(QDialog::Rejected);
        });
        ReportForms::Request r = ReportForms::request(c.caller);
        r.shopHeading = QStringLiteral("丽人坊");
        ReportForms::preview(r, q, nullptr);
        EXPECT_EQ(s(name), c.window);
        EXPECT_EQ(s(caption), "打印预览");
        // Only TFxstj1 opens the standard QPrintPreviewDialog. TFghs1 opens TFdyPreview1, whose
        // panel is read.
        EXPECT_EQ(standard, c.caller == ReportForms::Caller::TFxstj1);
        if (!standard) {
            EXPECT_EQ(s(panelText), " 第 1 页 共 1 页");
        }
        // Delivering deferred deletes runs any pending deleteLater. The dialog must be gone
        // afterwards, so preview does not keep it alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen.isNull()) << c.window << " still alive";
    }
}

} // namespace
