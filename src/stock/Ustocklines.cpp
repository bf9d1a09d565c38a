/*
 * The list window shared by purchase lines and stock movements, over `AQcgfx1` or `AQrkfx1`
 * depending on its kind. It opens on today's lines. Every display goes through `showStatement`,
 * which stores the sums statement next to the shown rows, so `recount` can re-run it. `recount`
 * widens that statement with the ids from `savedOutside()`. Add and edit open `StockLineDialog`
 * with a callback that reopens today's lines if the list is closed, then shows the saved row.
 * Unaudit and delete call the `StockPosting` function matching the kind and return an empty string
 * on success or the error text.
 */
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
#include "widgets/listquery.h"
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
    // Purchase lists pass `auditedList` a test for rows whose quantity is not greater than zero,
    // the returns. Movement lists pass no test.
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
    setRecount([this] { recount(); });

    // The first view is today's lines, with the date formatted as yyyy-MM-dd.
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
    // The sums statement is kept so that later recounts repeat the same conditions.
    m_sums = sums;
    StockView::show(*dataset(), rows);
    recount();
}

void StockLinesWindow::recount()
{
    // A closed dataset shows empty totals instead of running the sums.
    if (!dataset()->isOpen()) {
        StockView::setTotals(*this, {});
        return;
    }
    // The sums of the query's conditions, with the rows just saved outside them.
    StockQueries::Statement sums = m_sums;
    // The ids from `savedOutside()` are added to the sums query. For example, after a query for
    // one date and a save dated another day, the saved row counts in the totals. When `withIds`
    // returns an empty string, the stored sums run unchanged.
    const QString widened = ListQuery::withIds(sums.sql(), sums.bindings, savedOutside());
    if (widened.isEmpty())
        sums = m_sums;
    else
        sums.lines = QStringList{widened};
    StockView::setTotals(*this, StockView::sums(sums));
}

void StockLinesWindow::unaudit()
{
    // The first function tests the current row's `shbj` against `Unaudited`. The second posts the
    // unaudit for this kind and returns an empty string or the error text.
    unauditCurrent([this] { return dataset()->text(QStringLiteral("shbj")) == StockPosting::Unaudited; },
                   [this](qint64 id) {
                       Connection &c = dataset()->connection();
                       const auto r = m_kind == Kind::Purchase ? StockPosting::unauditPurchase(c, id)
                                                               : StockPosting::unauditMovement(c, id);
                       return r.ok() ? QString() : r.error;
                   });
}

void StockLinesWindow::afterSave(qint64 id)
{
    // If the list is closed, today's lines are opened first so that `showSaved` has a dataset to
    // show the id in.
    if (!dataset()->isOpen())
        showLines(StockQueries::today(Clock::today().toString(QStringLiteral("yyyy-MM-dd"))));
    showSaved(id);
}

void StockLinesWindow::addLines()
{
    // The list kind is mapped onto the dialog's own `Kind` enum.
    StockLineDialog d(m_kind == Kind::Purchase ? StockLineDialog::Kind::Purchase : StockLineDialog::Kind::Movement,
                      this);
    d.prepareAdd();
    d.setAfterSave([this](qint64 id) { afterSave(id); });
    Modal::exec(d);
}

void StockLinesWindow::editLine()
{
    // Editing goes ahead only when the current row's `shbj` is not `Audited`.
    if (!requireUnaudited([this] { return dataset()->text(QStringLiteral("shbj")) != StockPosting::Audited; }))
        return;
    StockLineDialog d(m_kind == Kind::Purchase ? StockLineDialog::Kind::Purchase : StockLineDialog::Kind::Movement,
                      this);
    d.prepareEdit(*dataset());
    d.setAfterSave([this](qint64 id) { afterSave(id); });
    Modal::exec(d);
}

void StockLinesWindow::deleteLine()
{
    // The delete function returns an empty string on success or the posting error text.
    removeCurrent(QStringLiteral("确定要删除么？"), [this](qint64 id) {
        Connection &c = dataset()->connection();
        const auto r = m_kind == Kind::Purchase ? StockPosting::removePurchase(c, id)
                                                : StockPosting::removeMovement(c, id);
        return r.ok() ? QString() : r.error;
    });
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
    if (!requirePrintable())
        return;
    // The printed report receives the quantity and amount totals from panels 2 and 4.
    ReportForms::preview(m_kind == Kind::Purchase ? ReportForms::Caller::TFcgfx1 : ReportForms::Caller::TFrkfx1,
                         *dataset(), {panelText(2), panelText(4)}, this);
}

void StockLinesWindow::exportGrid()
{
    GridExport::exportList(*this);
}
