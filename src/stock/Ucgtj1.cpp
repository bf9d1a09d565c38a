/*
 * Purchase statistics window over DM1->AQcgtj1. setGroup fixes the columns and closes any result.
 * statistics() clears the hidden rq1 and rq2 fields, then opens the TFcxcgtj1 dialog modally.
 * run() shows a statistics statement and fills the quantity and amount totals. details() turns the
 * current row, plus rq1 and rq2 when both are filled, into a Details filter and shows it in a
 * purchase records window in the same MDI area. print and export refuse until a result is open.
 */
#include "Ucgtj1.h"

#include "Ucgfx1.h"
#include "Ucxcgtj1.h"
#include "Ustockview.h"
#include "db/datamodule.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "widgets/look.h"
#include "widgets/mdichildren.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>

namespace {

QString groupTitle(TFcgtj1::Group g)
{
    // Group::None gives an empty title; that column is hidden in that case anyway.
    switch (g) {
    case TFcgtj1::Group::Supplier: return QStringLiteral("厂商");
    case TFcgtj1::Group::Handler: return QStringLiteral("经办人");
    case TFcgtj1::Group::None: break;
    }
    return {};
}

} // namespace

TFcgtj1::TFcgtj1(QWidget *parent) : ListWindow(&DM1->AQcgtj1, parent)
{
    setObjectName(QStringLiteral("TFcgtj1"));
    setWindowTitle(QStringLiteral("采购统计表"));
    addLegend(QStringLiteral("数量＜0：采购退货"));
    connect(addButton(QStringLiteral("SB66"), QStringLiteral("统计")), &QToolButton::clicked, this,
            &TFcgtj1::statistics);
    connect(addButton(QStringLiteral("SB77"), QStringLiteral("明细")), &QToolButton::clicked, this,
            &TFcgtj1::details);
    connect(addButton(QStringLiteral("SB88"), QStringLiteral("打印")), &QToolButton::clicked, this, &TFcgtj1::print);
    connect(addButton(QStringLiteral("SB99"), QStringLiteral("导出")), &QToolButton::clicked, this,
            &TFcgtj1::exportGrid);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TFcgtj1::details);
    // A row shows red when its summed quantity zsl is below zero, which the legend names as a
    // purchase return.
    grid()->setRowStyle(RowStyles::redWhen([](const Dataset &ds, int row) {
        return ds.valueAt(row, ds.columnIndex(QStringLiteral("zsl"))).toMoney() < Money();
    }));
    // These hidden fields hold the date range that details() passes on. They are public members
    // and are cleared before each statistics dialog.
    rq1 = new QLineEdit(this);
    rq1->setObjectName(QStringLiteral("rq1"));
    rq1->hide();
    rq2 = new QLineEdit(this);
    rq2->setObjectName(QStringLiteral("rq2"));
    rq2->hide();

    // Panel 0 carries the "总计" label; panels 2 and 3 carry the quantity and amount totals.
    setPanels(5, {60, 20, 120, 120});
    setPanelText(0, QStringLiteral("总计"));
    // Called last, so the window opens with columns set and no result open.
    setGroup(Group::None);
}

void TFcgtj1::setGroup(Group group)
{
    m_group = group;
    // Closing the result makes requireResult refuse details, print and export until the statistics
    // run again.
    dataset()->close();
    setPanelText(2, QStringLiteral("0"));
    setPanelText(3, QStringLiteral("0"));
    auto col = [](const char *field, const char *title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title)};
    };
    GridColumn fenzu{QStringLiteral("fenzu"), groupTitle(group)};
    // The group column stays in the column list but is shown only when grouping by supplier or
    // handler.
    fenzu.visible = group != Group::None;
    grid()->setColumns({col("txm", "编码"), col("ppgg", "商品名称"), col("dw", "单位"), col("zsl", "数量"),
                        col("zje", "金额"), fenzu});
}

bool TFcgtj1::run(const StockQueries::Statistics &s)
{
    const bool ok = StockView::show(*dataset(), StockQueries::statistics(s));
    // The totals are written even when show fails, before the failure is reported.
    const auto t = StockView::totals(*dataset(), QStringLiteral("zsl"), QStringLiteral("zje"));
    setPanelMoney(2, t.first);
    setPanelMoney(3, t.second);
    if (!ok)
        Look::reportReadFailure(this, *dataset());
    return ok;
}

void TFcgtj1::statistics()
{
    rq1->clear();
    rq2->clear();
    TFcxcgtj1 d(this);
    Modal::exec(d);
}

bool TFcgtj1::requireResult()
{
    if (dataset()->isOpen())
        return true;
    Msg::warn(this, QStringLiteral("数据表未打开，请先统计！"));
    return false;
}

// Needs an open, non-empty result. The filter is read from the grid's current row.
void TFcgtj1::details()
{
    if (!requireResult() || dataset()->isEmpty())
        return;
    const Dataset &q = *dataset();
    StockQueries::Details d;
    d.txm = q.text(QStringLiteral("txm"));
    d.ppgg = q.text(QStringLiteral("ppgg"));
    d.dw = q.text(QStringLiteral("dw"));
    d.group = m_group;
    if (m_group != Group::None)
        d.fenzu = q.text(QStringLiteral("fenzu"));
    // The range is used only when both ends are filled; otherwise the details carry no dates.
    if (!rq1->text().isEmpty() && !rq2->text().isEmpty()) {
        d.from = rq1->text();
        d.to = rq2->text();
    }
    TFcgfx1 *records = nullptr;
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Without an MDI sub-window as parent there is nowhere to open the records, and nothing
    // happens.
    if (sub && sub->mdiArea())
        records = MdiChildren::activateOrCreate<TFcgfx1>(sub->mdiArea(), [] { return new TFcgfx1; });
    if (!records)
        return;
    records->showStatement(StockQueries::detailSums(d), StockQueries::detailRows(d));
}

void TFcgtj1::print()
{
    if (!requireResult())
        return;
    if (dataset()->isEmpty()) {
        Msg::warn(this, QStringLiteral("没有数据可打印，请先统计！"));
        return;
    }
    // The printed form gets the totals as the panels show them.
    ReportForms::Request r = ReportForms::request(ReportForms::Caller::TFcgtj1, {panelText(2), panelText(3)});
    if (m_group != Group::None)
        r.groupTitle = groupTitle(m_group);
    ReportForms::preview(r, *dataset(), this);
}

void TFcgtj1::exportGrid()
{
    if (!requireResult())
        return;
    GridExport::exportGrid(this, *grid(), windowTitle());
}
