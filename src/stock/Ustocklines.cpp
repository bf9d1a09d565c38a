#include "Ustocklines.h"

#include "Ucxcg1.h"
#include "Ucxrk1.h"
#include "Ustockline.h"
#include "Ustockview.h"
#include "core/clock.h"
#include "db/datamodule.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "stock/stockposting.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QToolButton>

StockLinesWindow::StockLinesWindow(Kind kind, QWidget *parent)
    : ListWindow(kind == Kind::Purchase ? &DM1->AQcgfx1 : &DM1->AQrkfx1, parent), m_kind(kind)
{
    const bool purchase = kind == Kind::Purchase;
    setObjectName(purchase ? QStringLiteral("TFcgfx1") : QStringLiteral("TFrkfx1"));
    setWindowTitle(purchase ? QStringLiteral("采购入库") : QStringLiteral("库存异动"));

    addLegend(purchase ? QStringLiteral("数量＜0：采购退货") : QStringLiteral("数量＜0：减少库存"));
    struct Button
    {
        const char *name;
        const char *caption;
        void (StockLinesWindow::*slot)();
    };
    const Button buttons[] = {
        {"SB33", "反审", &StockLinesWindow::unaudit},  {"SB44", "新增", &StockLinesWindow::addLines},
        {"SB55", "修改", &StockLinesWindow::editLine}, {"SB66", "删除", &StockLinesWindow::deleteLine},
        {"SB77", "查询", &StockLinesWindow::query},    {"SB88", "打印", &StockLinesWindow::print},
        {"SB99", "导出", &StockLinesWindow::exportGrid},
    };
    for (const Button &b : buttons)
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                b.slot);
    button(QStringLiteral("SB33"))->setToolTip(QStringLiteral("取消审核"));
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    connect(addPopupAction(QStringLiteral("N1"), QStringLiteral("删除")), &QAction::triggered, this,
            &StockLinesWindow::deleteLine);
    connect(addPopupAction(QStringLiteral("N2"), QStringLiteral("反审核")), &QAction::triggered, this,
            &StockLinesWindow::unaudit);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &StockLinesWindow::editLine);

    auto col = [](const char *field, const char *title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title)};
    };
    grid()->setColumns({
        col("shbj", "审核"), col("rq", "日期"), col("txm", "编码"), col("ppgg", "商品名称"), col("dw", "单位"),
        col("sl", "数量"), col("jg", "单价"), col("je", "金额"),
        purchase ? col("ghs", "厂商") : col("lx", "类型"), col("jsr", "经办人"), col("bz", "备注"), col("lb", "类别"),
    });
    if (purchase)
        grid()->setRowStyle(RowStyles::auditedList([](const Dataset &ds, int row) {
            return !(ds.valueAt(row, ds.columnIndex(QStringLiteral("sl"))).toMoney() > Money());
        }));
    else
        grid()->setRowStyle(RowStyles::auditedList());

    setPanels(7, {60, 20, 100, 20, 100, 20});
    setPanelText(0, QStringLiteral("总计"));
    setPanelText(2, QStringLiteral("0"));
    setPanelText(4, QStringLiteral("0"));
    setPanelText(6, QStringLiteral("默认显示当天数据"));

    showLines(StockQueries::today(Clock::today().toString(QStringLiteral("yyyy-MM-dd"))));
    grid()->fitColumns();
}

void StockLinesWindow::showLines(const StockQueries::LineFilter &f)
{
    using namespace StockQueries;
    const bool purchase = m_kind == Kind::Purchase;
    showStatement(purchase ? purchaseSums(f) : movementSums(f), purchase ? purchaseRows(f) : movementRows(f));
}

void StockLinesWindow::showStatement(const StockQueries::Statement &sums, const StockQueries::Statement &rows)
{
    StockView::setTotals(*this, StockView::sums(sums));
    StockView::show(*dataset(), rows);
}

void StockLinesWindow::recount()
{
    StockView::setTotals(*this, StockView::totals(*dataset(), QStringLiteral("sl"), QStringLiteral("je")));
}

void StockLinesWindow::unaudit()
{
    if (!requireOpen() || !requireRows(QStringLiteral("没有数据可反审，请先查询！")))
        return;
    Dataset &q = *dataset();
    if (q.text(QStringLiteral("shbj")) == StockPosting::Unaudited) {
        Msg::warn(this, QStringLiteral("数据已经反审！"));
        return;
    }
    if (!Msg::ask(this, QStringLiteral("确定要反审么？")))
        return;
    const qint64 id = q.id();
    const auto r = m_kind == Kind::Purchase ? StockPosting::unauditPurchase(q.connection(), id)
                                            : StockPosting::unauditMovement(q.connection(), id);
    if (!r.ok()) {
        Msg::warn(this, r.error);
        return;
    }
    q.refresh();
    q.locate(QStringLiteral("id"), id);
}

void StockLinesWindow::afterSave(qint64 id)
{
    Dataset &q = *dataset();
    if (q.isOpen())
        q.refresh();
    else
        showLines(StockQueries::today(Clock::today().toString(QStringLiteral("yyyy-MM-dd"))));
    q.locate(QStringLiteral("id"), id);
    recount();
}

void StockLinesWindow::addLines()
{
    StockLineDialog d(m_kind == Kind::Purchase ? StockLineDialog::Kind::Purchase : StockLineDialog::Kind::Movement,
                      this);
    d.prepareAdd();
    d.setAfterSave([this](qint64 id) { afterSave(id); });
    Modal::exec(d);
}

void StockLinesWindow::editLine()
{
    if (!requireOpen() || !requireRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    if (dataset()->text(QStringLiteral("shbj")) == StockPosting::Audited) {
        Msg::warn(this, QStringLiteral("审核数据不可修改，请先反审！"));
        return;
    }
    StockLineDialog d(m_kind == Kind::Purchase ? StockLineDialog::Kind::Purchase : StockLineDialog::Kind::Movement,
                      this);
    d.prepareEdit(*dataset());
    d.setAfterSave([this](qint64 id) { afterSave(id); });
    Modal::exec(d);
}

void StockLinesWindow::deleteLine()
{
    if (!requireOpen() || !requireRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (!Msg::ask(this, QStringLiteral("确定要删除么？")))
        return;
    if (!dataset()->remove())
        Msg::warn(this, dataset()->lastError());
    recount();
}

void StockLinesWindow::query()
{
    if (m_kind == Kind::Purchase) {
        TFcxcg1 d(this);
        Modal::exec(d);
    } else {
        TFcxrk1 d(this);
        Modal::exec(d);
    }
}

void StockLinesWindow::print()
{
    if (!requireOpen() || !requireRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ReportForms::preview(m_kind == Kind::Purchase ? ReportForms::Caller::TFcgfx1 : ReportForms::Caller::TFrkfx1,
                         *dataset(), {panelText(2), panelText(4)}, this);
}

void StockLinesWindow::exportGrid()
{
    if (!requireOpen())
        return;
    GridExport::exportGrid(this, *grid(), windowTitle());
}
