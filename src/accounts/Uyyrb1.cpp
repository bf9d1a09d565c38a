/*
 * Shows the day's takings for a date range as rows of category, item and amount, and opens the
 * list behind any row. The window's own dataset holds the figures. runQuery fills it from
 * Takings::figures and keeps the range it read in m_from and m_to. openSource and printRows then
 * work on those rows and that range, not on whatever the date editors now hold.
 */
#include "Uyyrb1.h"

#include "Ufinance.h"
#include "Ufkfx1.h"
#include "Uskfx1.h"
#include "Uszfx1.h"
#include "accounts/accountsqueries.h"
#include "accounts/takings.h"
#include "core/clock.h"
#include "db/datamodule.h"
#include "members/Uczfx1.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "sales/Uxsgl1.h"
#include "widgets/daterange.h"
#include "widgets/listquery.h"
#include "widgets/mdichildren.h"
#include "widgets/msg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QToolButton>

namespace {

// Shows the rows of `table` dated within the range in the list window `w`,
// then its totals.
template <class W, class Totals>
void showRange(QWidget *from, const QString &table, const QString &first, const QString &last, Totals totals)
{
    // Without an MDI area to host it, no list window is opened.
    QMdiArea *area = MdiChildren::areaOf(from);
    if (!area)
        return;
    W *w = MdiChildren::activateOrCreate<W>(area, [] { return new W; });
    const auto s = AccountsQueries::sourceRows(table, first, last);
    // The rows are loaded first, so the totals member, called through the pointer, sums the rows
    // just shown.
    ListQuery::run(*w->dataset(), s.lines, s.bindings);
    (w->*totals)();
}

} // namespace

TFyyrb1::TFyyrb1(QWidget *parent)
    : ListWindow(new Dataset(DM1->ADOC1, QString()), parent), m_figures(dataset())
{
    // m_figures is the very dataset handed to ListWindow in the initializer list, now parented to
    // this window.
    m_figures->setParent(this);
    setObjectName(QStringLiteral("TFyyrb1"));
    setWindowTitle(QStringLiteral("营业日报"));
    m_range = new DateRange(this);
    m_range->setObjectName(QStringLiteral("DateRange1"));
    // The report is always of a range: today unless the owner picks another.
    m_range->checkBox()->setChecked(true);
    // With the box checked and hidden, the range can never be switched off.
    m_range->checkBox()->hide();
    m_range->fromEdit()->setDate(Clock::today());
    m_range->toEdit()->setDate(Clock::today());
    addToolbarWidget(m_range);
    connect(addButton(QStringLiteral("SB77"), QStringLiteral("统计")), &QToolButton::clicked, this,
            &TFyyrb1::runQuery);
    connect(addButton(QStringLiteral("SB55"), QStringLiteral("明细")), &QToolButton::clicked, this,
            &TFyyrb1::openSource);
    connect(addButton(QStringLiteral("SB88"), QStringLiteral("打印")), &QToolButton::clicked, this,
            &TFyyrb1::printRows);
    connect(addButton(QStringLiteral("SB99"), QStringLiteral("导出")), &QToolButton::clicked, this,
            &TFyyrb1::exportGrid);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TFyyrb1::openSource);

    grid()->setColumns({{QStringLiteral("lb"), QStringLiteral("类别")},
                        {QStringLiteral("xm"), QStringLiteral("项目")},
                        {QStringLiteral("je"), QStringLiteral("金额")}});
    grid()->setRowStyle(RowStyles::redWhen(
        [](const Dataset &ds, int row) { return RowStyles::anyNegative(ds, row, {QStringLiteral("je")}); }));
    // Panel 0 holds the fixed hint and panel 1 the range that runQuery last read.
    setPanels(2, {320});
    setPanelText(0, QStringLiteral("只计已审核的单据；双击一项打开它的明细"));
    // Today's figures are read before fitColumns, so the columns fit the loaded rows.
    runQuery();
    grid()->fitColumns();
}

void TFyyrb1::runQuery()
{
    // A from date after the to date moves the to date up to it, so the range becomes that single
    // day.
    if (m_range->from() > m_range->to())
        m_range->toEdit()->setDate(m_range->from());
    m_from = m_range->fromText();
    m_to = m_range->toText();
    const Takings::Statement s = Takings::figures(m_from, m_to);
    // On a failed set or open, panel 1 keeps its old text.
    if (!m_figures->setStatement(s.lines, s.bindings, s.numberColumns) || !m_figures->open())
        return; // the grid reports the failed read
    // One day shows as that date alone; a longer range shows both dates joined by 至.
    setPanelText(1, m_from == m_to ? m_from : QStringLiteral("%1 至 %2").arg(m_from, m_to));
}

QString TFyyrb1::figure(const QString &name) const
{
    const Dataset &q = *m_figures;
    const int xm = q.columnIndex(QStringLiteral("xm")), je = q.columnIndex(QStringLiteral("je"));
    // Rows are scanned in order, and the `je` text of the first row whose `xm` equals the name is
    // returned.
    for (int r = 0; r < q.recordCount(); ++r)
        if (q.valueAt(r, xm).toText() == name)
            return q.valueAt(r, je).toText();
    return {};
}

void TFyyrb1::openSource()
{
    if (!requireRows(QStringLiteral("没有数据，请先统计！")))
        return;
    // The current row's `ly` column selects the window; a value matching none of the Takings
    // sources opens nothing.
    const QString source = m_figures->text(QStringLiteral("ly"));
    if (source == Takings::Bills) {
        if (QMdiArea *area = MdiChildren::areaOf(this)) {
            SalesQueries::BillFilter f;
            // Only audited bills over the range of the shown figures, in line with the panel hint.
            f.shbj = QStringLiteral("已审核");
            f.dates = {m_from, m_to};
            MdiChildren::activateOrCreate<TFxsgl1>(area, [] { return new TFxsgl1; })->showBills(f);
        }
    } else if (source == Takings::TopUps)
        showRange<TFczfx1>(this, source, m_from, m_to, &TFczfx1::showTotals);
    else if (source == Takings::Receipts)
        showRange<TFskfx1>(this, source, m_from, m_to, &TFskfx1::showTotal);
    else if (source == Takings::Payments)
        showRange<TFfkfx1>(this, source, m_from, m_to, &TFfkfx1::showTotal);
    else if (source == Takings::Other)
        showRange<TFszfx1>(this, source, m_from, m_to, &TFszfx1::showTotals);
}

void TFyyrb1::printRows()
{
    if (!requireRows(QStringLiteral("没有数据可打印，请先统计！")))
        return;
    ReportForms::Request r = ReportForms::request(ReportForms::Caller::TFyyrb1);
    // The heading takes panel 1, so it names the range of the figures last read.
    r.headingSuffix = QStringLiteral("营业日报（%1）").arg(panelText(1));
    ReportForms::preview(r, *m_figures, this);
}

void TFyyrb1::exportGrid()
{
    // Export needs only an open dataset, while print and detail need rows.
    if (!requireOpen())
        return;
    GridExport::exportList(*this);
}
