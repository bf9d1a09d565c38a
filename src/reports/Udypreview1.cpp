/*
 * Shows a laid-out report one page at a time, with a toolbar, a zoom menu, a right-click menu, and
 * a status bar that holds a progress bar plus page and zoom panels. The static preview calls feed
 * pages through pageReady, which updates the page count and progress. setReport then stores the
 * rendered pages and returns to page 1. Navigation and zoom change m_page or m_zoom and call
 * refresh, which rewrites the panels and resizes the PageSheet. PageSheet paints through
 * shownPage, which keeps a copy of only the current page. Printing goes to the shop's document
 * printer until setup is accepted; after that it goes to the dialog's QPrinter.
 */
#include "Udypreview1.h"

#include "receiptprint.h"

#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown by both setup and print when Rpt::Printers::available() is false; neither opens a dialog
// then.
const QString NoPrinterText = QStringLiteral("找不到打印机，请安装打印机！");
// Grey space around the sheet, in pixels.
constexpr int Gap = 12;

// The current page drawn as a sheet of paper.
class PageSheet : public QWidget
{
public:
    // Created without a parent; the scroll area takes it over in the constructor through
    // setWidget.
    explicit PageSheet(TFdyPreview1 *preview) : QWidget(nullptr), m_preview(preview)
    {
        setObjectName(QStringLiteral("PageSheet"));
    }

    void updateSize()
    {
        // Paper millimetres times pixels per millimetre, plus the gap on each side. For example,
        // 210 × 297 mm at 96 dpi and 100% (3.78 px/mm) gives 794 × 1123, so the widget is 818 ×
        // 1147.
        const QSizeF paper = m_preview->report().paperMm * m_preview->dotsPerMm();
        setFixedSize(qCeil(paper.width()) + 2 * Gap, qCeil(paper.height()) + 2 * Gap);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Painted in order: grey backdrop, a shadow offset by 3 px, then the white sheet on top of
        // it.
        p.fillRect(rect(), QColor(128, 128, 128));
        const Rpt::Rendered &r = m_preview->report();
        const double dpm = m_preview->dotsPerMm();
        const QRectF sheet(Gap, Gap, r.paperMm.width() * dpm, r.paperMm.height() * dpm);
        p.fillRect(sheet.translated(3, 3), QColor(64, 64, 64));
        p.fillRect(sheet, Qt::white);
        // Before the first page is ready, or for a report with no pages, only the blank sheet is
        // drawn; this check also keeps shownPage within the page list.
        const int index = m_preview->currentPage() - 1;
        if (index < 0 || index >= r.pageCount())
            return;
        // The page is painted with the sheet's top-left corner as its origin, scaled by the same
        // pixels per millimetre used for the sheet size.
        p.translate(sheet.topLeft());
        Rpt::paintPage(p, m_preview->shownPage(), dpm);
    }

private:
    TFdyPreview1 *m_preview;
};

// Returned so that the caller can connect clicked, or keep the button as the zoom button is kept.
QToolButton *addButton(QToolBar *bar, const QString &name, const QString &text)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

} // namespace

TFdyPreview1::TFdyPreview1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFdyPreview1"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // The dialog opens maximized; the resize gives its size when it is restored.
    setWindowState(Qt::WindowMaximized);
    resize(1000, 720);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(addButton(bar, "SB1", "首页"), &QToolButton::clicked, this, &TFdyPreview1::firstPage);
    connect(addButton(bar, "SB2", "上页"), &QToolButton::clicked, this, &TFdyPreview1::priorPage);
    connect(addButton(bar, "SB3", "下页"), &QToolButton::clicked, this, &TFdyPreview1::nextPage);
    connect(addButton(bar, "SB4", "尾页"), &QToolButton::clicked, this, &TFdyPreview1::lastPage);
    bar->addSeparator();
    connect(addButton(bar, "SB6", "设置"), &QToolButton::clicked, this, &TFdyPreview1::setup);
    connect(addButton(bar, "SB7", "打印"), &QToolButton::clicked, this, &TFdyPreview1::print);
    connect(addButton(bar, "SBpdf", "保存PDF"), &QToolButton::clicked, this, &TFdyPreview1::savePdf);
    // Kept in a member because showZoomMenu places the menu just below this button.
    m_zoomButton = addButton(bar, "SB5", "缩放");
    // clicked() comes on the release of the mouse button.
    connect(m_zoomButton, &QToolButton::clicked, this, &TFdyPreview1::showZoomMenu);
    bar->addSeparator();
    connect(addButton(bar, "SB8", "关闭"), &QToolButton::clicked, this, &QDialog::close);
    layout->addWidget(bar);

    m_zoomMenu = new QMenu(this);
    m_zoomMenu->setObjectName(QStringLiteral("PopupMenu2"));
    const std::pair<const char *, Zoom> zooms[] = {{"缩放—全屏", Zoom::WholePage},
                                                  {"缩放—页宽", Zoom::PageWidth},
                                                  {"缩放—100%（实际打印效果）", Zoom::Actual},
                                                  {"缩放—50%", Zoom::Half}};
    for (const auto &[text, z] : zooms) {
        // Copied into a plain variable so that each action's lambda captures its own Zoom value.
        const Zoom zoom = z;
        connect(m_zoomMenu->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, zoom] { setZoom(zoom); });
    }

    m_view = new QScrollArea(this);
    m_view->setObjectName(QStringLiteral("QRPreview1"));
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setBackgroundRole(QPalette::Dark);
    auto *sheet = new PageSheet(this);
    m_sheet = sheet;
    m_view->setWidget(m_sheet);
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("PopupMenu1"));
    connect(m_contextMenu->addAction(QStringLiteral("打印")), &QAction::triggered, this, &TFdyPreview1::print);
    connect(m_contextMenu->addAction(QStringLiteral("设置")), &QAction::triggered, this, &TFdyPreview1::setup);
    connect(m_contextMenu->addAction(QStringLiteral("关闭")), &QAction::triggered, this, &QDialog::close);
    // A right click on the page or on the space around it.
    for (QWidget *surface : {static_cast<QWidget *>(m_sheet), m_view->viewport()}) {
        surface->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(surface, &QWidget::customContextMenuRequested, this,
                [this, surface](const QPoint &pos) { m_contextMenu->popup(surface->mapToGlobal(pos)); });
    }
    layout->addWidget(m_view, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    // Runs 0–100: pageReady sets it from the layout's percent and setReport sets it to 100.
    m_progress = new QProgressBar(status);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setMaximumWidth(160);
    m_panel1 = new QLabel(status);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setMinimumWidth(160);
    m_panel2 = new QLabel(status);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    status->addWidget(m_progress);
    status->addWidget(m_panel1);
    status->addWidget(m_panel2, 1);
    layout->addWidget(status);

    // Fills the panels and sizes the sheet for the still-empty report, so the window is consistent
    // before any page exists.
    refresh();
}

TFdyPreview1::~TFdyPreview1() = default;

void TFdyPreview1::preview(const Rpt::Report &report, const Rpt::DataSource &data, QWidget *parent)
{
    auto *w = new TFdyPreview1(parent);
    // layOut reports each finished page through pageReady, so the count and progress follow the
    // layout; the finished result is then set, and the window is deleted after the modal run
    // returns.
    w->setReport(report.layOut(data, [w](int page, int percent) { w->pageReady(page, percent); }));
    Modal::exec(*w);
    w->deleteLater();
}

void TFdyPreview1::preview(const Rpt::Rendered &rendered, QWidget *parent)
{
    auto *w = new TFdyPreview1(parent);
    // Replays already rendered pages as if they were being laid out. For 4 pages the progress goes
    // 25, 50, 75, 100. With no pages the loop does not run, so there is no division by zero.
    for (int i = 1; i <= rendered.pageCount(); ++i)
        w->pageReady(i, i * 100 / rendered.pageCount());
    w->setReport(rendered);
    Modal::exec(*w);
    w->deleteLater();
}

void TFdyPreview1::setReport(const Rpt::Rendered &report)
{
    m_report = report;
    // Dropping the cached page and setting its index to -1 makes shownPage copy again from the new
    // pages.
    m_shown = Rpt::Page();
    m_shownIndex = -1;
    m_pageCount = report.pageCount();
    m_progress->setValue(100);
    m_page = 1;
    // The caption stays "打印预览"; the report's title names the print job.
    setWindowTitle(QStringLiteral("打印预览"));
    refresh();
}

const Rpt::Page &TFdyPreview1::shownPage() const
{
    const int index = m_page - 1;
    // Copies a page out of the report only when the current page differs from the cached one; the
    // members are mutable so that this can happen in a const call. The caller must keep m_page
    // within the pages, as PageSheet checks first.
    if (index != m_shownIndex) {
        m_shown = m_report.pages.at(index);
        m_shownIndex = index;
    }
    return m_shown;
}

void TFdyPreview1::pageReady(int page, int percent)
{
    // The count follows the highest page reported so far, so pages are expected in order.
    m_pageCount = page;
    m_progress->setValue(percent);
    refresh();
}

void TFdyPreview1::goToPage(int n)
{
    // Out-of-range numbers, including 0 on "上页" from page 1 and past the end on "下页", leave the
    // page unchanged.
    if (n < 1 || n > m_pageCount)
        return;
    m_page = n;
    refresh();
    // Scrolls back to the top-left so that each new page starts at its top.
    m_view->horizontalScrollBar()->setValue(0);
    m_view->verticalScrollBar()->setValue(0);
}

void TFdyPreview1::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    refresh();
}

double TFdyPreview1::dotsPerMm() const
{
    // Logical dpi over 25.4 gives screen pixels per millimetre at 100%; for example, 96 dpi gives
    // 3.78 and "50%" gives 1.89.
    const double actual = logicalDpiX() / 25.4;
    const QSizeF paper = m_report.paperMm;
    switch (m_zoom) {
    case Zoom::Actual:
        return actual;
    case Zoom::Half:
        return actual / 2;
    case Zoom::PageWidth:
    case Zoom::WholePage: {
        // Without a paper size there is nothing to fit, and dividing by it would fail.
        if (paper.isEmpty())
            return actual;
        // Room for the sheet inside the view, leaving space for a vertical
        // scroll bar when fitting the width.
        const QSize room = m_view->maximumViewportSize();
        const double scrollBar = m_view->verticalScrollBar()->sizeHint().width();
        // For example, a 1000 px wide viewport, a 17 px scroll bar and 210 mm paper give (1000 −
        // 24 − 17) / 210 ≈ 4.57 px/mm. The whole-page mode takes the smaller of the width and
        // height fits, and both modes keep at least 0.5.
        const double byWidth = (room.width() - 2 * Gap - (m_zoom == Zoom::PageWidth ? scrollBar : 0)) / paper.width();
        if (m_zoom == Zoom::PageWidth)
            return qMax(0.5, byWidth);
        const double byHeight = (room.height() - 2 * Gap) / paper.height();
        return qMax(0.5, qMin(byWidth, byHeight));
    }
    }
    // Reached only if m_zoom holds a value outside the four listed.
    return actual;
}

QString TFdyPreview1::panelText() const
{
    return QStringLiteral(" 第 %1 页 共 %2 页").arg(m_page).arg(m_pageCount);
}

void TFdyPreview1::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only the fit modes depend on the viewport size; fixed zooms keep their scale when the window
    // resizes.
    if (m_zoom == Zoom::PageWidth || m_zoom == Zoom::WholePage)
        refresh();
}

void TFdyPreview1::showZoomMenu()
{
    // Opens the menu at the zoom button's bottom-left corner, in screen coordinates.
    m_zoomMenu->popup(m_zoomButton->mapToGlobal(QPoint(0, m_zoomButton->height())));
}

void TFdyPreview1::setup()
{
    if (!Rpt::Printers::available()) {
        Msg::warn(this, NoPrinterText);
        return;
    }
    // The dialog starts from the report's own paper until the operator chose.
    if (!m_setupAccepted && !m_report.printerPaper)
        printer().setPageLayout(m_report.layout);
    QPrintDialog dialog(&printer(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("打印设置"));
    if (Modal::exec(dialog) == QDialog::Accepted)
        m_setupAccepted = true;
}

void TFdyPreview1::print()
{
    if (!Rpt::Printers::available()) {
        Msg::warn(this, NoPrinterText);
        return;
    }
    // Works on a copy, so the printerPaper flag set below does not change the report being shown.
    Rpt::Rendered report = m_report;
    if (!m_setupAccepted) {
        // Not set up here: the shop's printer for bills and reports, asked
        // whether it takes the job and whether it took it.
        const Rpt::Printers::Outcome o =
            Rpt::Printers::print(report, ReceiptPrint::documentDestination(ReceiptPrint::shopSettings()), this);
        // The outcome carries a failure text, or a note to show even when the job was taken.
        if (!o.ok)
            Msg::error(this, QStringLiteral("没有打印：") + o.error + QStringLiteral("。"));
        else if (!o.note.isEmpty())
            Msg::info(this, o.note + QStringLiteral("。"));
        return;
    }
    // Only the copy is marked printerPaper before it goes to the printer set up in the dialog.
    report.printerPaper = true;
    QString error;
    if (!Rpt::Printers::print(report, printer(), &error))
        Msg::error(this, error);
}

void TFdyPreview1::savePdf()
{
    QFileDialog dialog(this, QStringLiteral("保存PDF"));
    dialog.setObjectName(QStringLiteral("SavePdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Overwrite confirmation is turned off in the dialog and done below instead, because appending
    // ".pdf" can name a different file from the one the dialog would have checked.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QStringLiteral("PDF 文件 (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(m_report.title + QStringLiteral(".pdf"));
    if (Modal::exec(dialog) != QDialog::Accepted)
        return;
    QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty())
        return;
    // For example, "月报" becomes "月报.pdf", while "A.PDF" is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (QFile::exists(path) && !Msg::ask(this, QStringLiteral("文件已存在，是否覆盖？")))
        return;
    QString error;
    // Writes the whole report held here, not only the page being shown.
    if (!Rpt::writePdf(m_report, path, &error)) {
        Msg::warn(this, error);
        return;
    }
    Msg::info(this, QStringLiteral("PDF文件已保存！"));
}

void TFdyPreview1::refresh()
{
    m_panel1->setText(panelText());
    // Converts the scale back into a percentage: "100%" gives 100 and "50%" gives 50. The fit
    // example above (4.57 px/mm at 96 dpi) shows about 121.
    m_panel2->setText(QStringLiteral(" %1%").arg(qRound(dotsPerMm() * 25.4 / logicalDpiX() * 100)));
    // The cast holds because m_sheet is always the PageSheet made in the constructor.
    static_cast<PageSheet *>(m_sheet)->updateSize();
}

QPrinter &TFdyPreview1::printer()
{
    // Created on first use by setup or print and then kept, so settings chosen in setup are still
    // there when printing.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}
