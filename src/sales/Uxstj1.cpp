/*
 * Sales statistics window: setGroup lays out the goods columns plus an optional group column and
 * closes any earlier result. run fills the grid from a statistics statement and totals its rows.
 * The hidden rq1 and rq2 edits carry a date range: in this file statistics clears them before
 * opening its dialog, and details reads them. details turns the current result row, its group
 * value and that range into a detail request and shows the lines in a TFxsfx1 window in the same
 * MDI area.
 */
#include "Uxstj1.h"

#include "Ucxxstj1.h"
#include "Usalesview.h"
#include "Uxsfx1.h"
#include "db/datamodule.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "widgets/look.h"
#include "widgets/mdichildren.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

// Gives the title of the fenzu column and of the printed group heading; it is empty for None,
// where the column is hidden.
QString groupTitle(TFxstj1::Group g)
{
    switch (g) {
    case TFxstj1::Group::Member: return QStringLiteral("会员卡号");
    case TFxstj1::Group::Employee: return QStringLiteral("经办人");
    case TFxstj1::Group::None: break;
    }
    return {};
}

} // namespace

TFxstj1::TFxstj1(QWidget *parent) : ListWindow(&DM1->AQxstj1, parent)
{
    setObjectName(QStringLiteral("TFxstj1"));
    setWindowTitle(QStringLiteral("销售统计表"));
    addLegend(QStringLiteral("数量＜0：销售退货"));
    connect(addButton(QStringLiteral("SB66"), QStringLiteral("统计")), &QToolButton::clicked, this,
            &TFxstj1::statistics);
    connect(addButton(QStringLiteral("SB77"), QStringLiteral("明细")), &QToolButton::clicked, this,
            &TFxstj1::details);
    connect(addButton(QStringLiteral("SB88"), QStringLiteral("打印")), &QToolButton::clicked, this, &TFxstj1::print);
    connect(addButton(QStringLiteral("SB99"), QStringLiteral("导出")), &QToolButton::clicked, this,
            &TFxstj1::exportGrid);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TFxstj1::details);
    // Rows with a negative zsl are shown red.
    grid()->setRowStyle(RowStyles::redWhen(
        [](const Dataset &ds, int row) { return RowStyles::anyNegative(ds, row, {QStringLiteral("zsl")}); }));
    // These edits are never shown; in this file they are cleared by statistics and read by
    // details.
    rq1 = new QLineEdit(this);
    rq1->setObjectName(QStringLiteral("rq1"));
    rq1->hide();
    rq2 = new QLineEdit(this);
    rq2->setObjectName(QStringLiteral("rq2"));
    rq2->hide();

    setPanels(6, {60, 20, 110, 110, 110});
    setPanelText(0, QStringLiteral("总计"));
    // Starting with None leaves the group column hidden, the result closed and the totals empty
    // until a run.
    setGroup(Group::None);
}

void TFxstj1::emptyTotals()
{
    for (int p = 2; p <= 5; ++p)
        setPanelText(p, QString());
}

void TFxstj1::setGroup(Group group)
{
    m_group = group;
    // Closing the result makes requireResult fail, so details, print and export refuse until the
    // next successful run.
    dataset()->close();
    emptyTotals();
    const bool cost = TFxsfx1::showsCost();
    auto col = [](const char *field, const char *title, bool visible = true) {
        GridColumn c{QString::fromLatin1(field), QString::fromUtf8(title)};
        c.visible = visible;
        return c;
    };
    // The group column is always present, last in the layout, and hidden when there is no
    // grouping.
    GridColumn fenzu{QStringLiteral("fenzu"), groupTitle(group)};
    fenzu.visible = group != Group::None;
    grid()->setColumns({col("txm", "编码"), col("ppgg", "商品名称"), col("dw", "单位"), col("zsl", "数量"),
                        col("zje", "金额"), col("zcb", "成本额", cost), col("zmaoli", "毛利润", cost), fenzu});
}

bool TFxstj1::run(const SalesQueries::Statistics &s)
{
    // When the rows cannot be read, the totals are emptied, the failure is reported and false is
    // returned.
    if (!SalesView::show(*dataset(), SalesQueries::statistics(s))) {
        emptyTotals();
        Look::reportReadFailure(this, *dataset());
        return false;
    }
    // The totals sum the rows in the grid; t follows the order of the four field names, so t[2]
    // and t[3] are cost and profit.
    const QList<Money> t = SalesView::totals(
        *dataset(), {QStringLiteral("zsl"), QStringLiteral("zje"), QStringLiteral("zcb"), QStringLiteral("zmaoli")});
    setPanelMoney(2, t[0]);
    setPanelMoney(3, t[1]);
    const bool cost = TFxsfx1::showsCost();
    if (cost) {
        setPanelMoney(4, t[2]);
        setPanelMoney(5, t[3]);
    } else {
        setPanelText(4, QString());
        setPanelText(5, QString());
    }
    // The cost columns follow the operator's rights on every run, not only at construction.
    grid()->setFieldVisible(QStringLiteral("zcb"), cost);
    grid()->setFieldVisible(QStringLiteral("zmaoli"), cost);
    return true;
}

void TFxstj1::statistics()
{
    // The range of an earlier run does not carry over.
    rq1->clear();
    rq2->clear();
    TFcxxstj1 d(this);
    Modal::exec(d);
}

bool TFxstj1::requireResult()
{
    if (dataset()->isOpen())
        return true;
    Msg::warn(this, QStringLiteral("数据表未打开，请先统计！"));
    return false;
}

void TFxstj1::details()
{
    // With no open result, or an empty one, there is no row to detail.
    if (!requireResult() || dataset()->isEmpty())
        return;
    const Dataset &q = *dataset();
    SalesQueries::Details d;
    d.txm = q.text(QStringLiteral("txm"));
    d.ppgg = q.text(QStringLiteral("ppgg"));
    d.dw = q.text(QStringLiteral("dw"));
    d.group = m_group;
    // The group value is only read when the result has a group column.
    if (m_group != Group::None)
        d.fenzu = q.text(QStringLiteral("fenzu"));
    // Both dates must be set; if either is empty, d.dates keeps its default.
    if (!rq1->text().isEmpty() && !rq2->text().isEmpty())
        d.dates = {rq1->text(), rq2->text()};
    QMdiArea *area = MdiChildren::areaOf(this);
    if (!area)
        return;
    // An open detail window is reused, otherwise one is created; showStatement then replaces its
    // rows and sums with this row's detail.
    TFxsfx1 *lines = MdiChildren::activateOrCreate<TFxsfx1>(area, [] { return new TFxsfx1; });
    lines->showStatement(SalesQueries::detailSums(d), SalesQueries::detailRows(d));
}

void TFxstj1::print()
{
    if (!requireResult())
        return;
    if (dataset()->isEmpty()) {
        Msg::warn(this, QStringLiteral("没有数据可打印，请先统计！"));
        return;
    }
    // Only the quantity and amount panel texts go to the report; the group title is added only
    // when grouped.
    ReportForms::Request r = ReportForms::request(ReportForms::Caller::TFxstj1, {panelText(2), panelText(3)});
    if (m_group != Group::None)
        r.groupTitle = groupTitle(m_group);
    ReportForms::preview(r, *dataset(), this);
}

void TFxstj1::exportGrid()
{
    if (!requireResult())
        return;
    GridExport::exportGrid(this, *grid(), windowTitle());
}
