#pragma once

#include "reports/reportengine.h"

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QScrollArea;
class QToolButton;

// The print preview "打印预览": the laid-out pages of a report, one at a time,
// with page navigation, zoom, printer setup, printing and saving as PDF. A
// window is created for each preview and frees itself when closed.
class TFdyPreview1 : public QDialog
{
    Q_OBJECT
public:
    enum class Zoom { WholePage, PageWidth, Actual, Half };

    explicit TFdyPreview1(QWidget *parent = nullptr);
    ~TFdyPreview1() override;

    // Creates a preview window, lays the report out into it and shows it
    // modally; the window is freed when it closes.
    static void preview(const Rpt::Report &report, const Rpt::DataSource &data, QWidget *parent);
    static void preview(const Rpt::Rendered &rendered, QWidget *parent);

    // The report being shown (its rendered pages so far).
    void setReport(const Rpt::Rendered &report);
    const Rpt::Rendered &report() const { return m_report; }
    // The current page, laid out once while it is shown; only this page of
    // the report is kept, however long the report is.
    const Rpt::Page &shownPage() const;
    // A page became available while the report renders.
    void pageReady(int page, int percent);

    int currentPage() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    // Shows page n (1-based); a number outside 1 ... page count is ignored.
    void goToPage(int n);
    Zoom zoom() const { return m_zoom; }
    void setZoom(Zoom zoom);
    // Device pixels of the view per millimetre of paper.
    double dotsPerMm() const;
    // " 第 1 页 共 3 页"
    QString panelText() const;

    QMenu *zoomMenu() const { return m_zoomMenu; }
    QMenu *contextMenu() const { return m_contextMenu; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void firstPage() { goToPage(1); }
    void priorPage() { goToPage(m_page - 1); }
    void nextPage() { goToPage(m_page + 1); }
    void lastPage() { goToPage(m_pageCount); }
    void showZoomMenu();
    void setup();
    void print();
    void savePdf();
    void refresh();
    QPrinter &printer();

    Rpt::Rendered m_report;
    mutable Rpt::Page m_shown;
    mutable int m_shownIndex = -1; // of m_shown in m_report; -1: none yet
    int m_page = 1;
    int m_pageCount = 0;
    Zoom m_zoom = Zoom::Actual;
    std::unique_ptr<QPrinter> m_printer;
    // The operator chose printer and paper in the setup dialog: print as set.
    bool m_setupAccepted = false;

    QToolButton *m_zoomButton = nullptr;
    QMenu *m_zoomMenu = nullptr;
    QMenu *m_contextMenu = nullptr;
    QScrollArea *m_view = nullptr;
    QWidget *m_sheet = nullptr;
    QLabel *m_panel1 = nullptr;
    QLabel *m_panel2 = nullptr;
    QProgressBar *m_progress = nullptr;
};
