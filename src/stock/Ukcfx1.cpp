/*
 * The stock list window over `DM1->AQkcfx1`. The constructor builds the category tree, the toolbar
 * and popup actions, the print menu, the grid columns and row colouring, and the status panels,
 * and then shows every row. Panel 2 holds the quantity total and panel 4 the value total. At start
 * `showAll` takes them from a separate sums query; after a category pick, a conversion or a
 * re-read they are summed from the rows actually shown. Whenever prices are hidden from the
 * operator, panel 4 is blanked again and the price and value columns are hidden. The row actions
 * check `requireRows` first, and zeroing posts through `StockPosting` with the ids of every row
 * shown.
 */
#include "Ukcfx1.h"

#include "Ustockview.h"
#include "Uxgkcfx2.h"
#include "Uxgkcfx3.h"
#include "db/datamodule.h"
#include "db/seed.h"
#include "records/Ucxsp1.h"
#include "records/Utjsp2.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "stock/stockposting.h"
#include "widgets/categorytree.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolButton>

// `m_settings` is a copy taken here, and `mayReset`, `showPrices` and `operatorName` are read from
// it on each action afterwards.
TFkcfx1::TFkcfx1(const Settings &settings, QWidget *parent) : ListWindow(&DM1->AQkcfx1, parent), m_settings(settings)
{
    setObjectName(QStringLiteral("TFkcfx1"));
    setWindowTitle(QStringLiteral("库存明细表"));

    TreeView1 = new CategoryTree(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->build(DM1->ADOC1);
    setSideWidget(TreeView1);
    // Picking a category replaces the grid with that category's rows, and its totals are summed
    // from those rows rather than queried.
    connect(TreeView1, &CategoryTree::categoryClicked, this, &TFkcfx1::showCategory);

    addLegend(QStringLiteral("数量＜＝0：不正常库存"));
    struct Button
    {
        const char *name;
        const char *caption;
        void (TFkcfx1::*slot)();
    };
    const Button buttons[] = {
        {"SB44", "补货", &TFkcfx1::replenish}, {"SB55", "归零", &TFkcfx1::zero},
        {"SB66", "换算", &TFkcfx1::convert},   {"SB77", "查询", &TFkcfx1::query},
    };
    // Each entry of the table connects its button's `clicked` to the member slot, so the four
    // plain actions need one `connect` between them.
    for (const Button &b : buttons)
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                b.slot);
    printMenu = new QMenu(this);
    printMenu->setObjectName(QStringLiteral("PopupMenu2"));
    connect(printMenu->addAction(QStringLiteral("1、不带库存价打印")), &QAction::triggered, this,
            &TFkcfx1::printPlain);
    connect(printMenu->addAction(QStringLiteral("2、带库存价打印")), &QAction::triggered, this,
            &TFkcfx1::printPrices);
    // The menu pops up at the cursor only after both `requireOpen` and `requirePrintable` pass, so
    // neither print action can be reached through it otherwise.
    connect(addButton(QStringLiteral("SB88"), QStringLiteral("打印")), &QToolButton::released, this,
            [this] {
                if (requireOpen() && requirePrintable())
                    printMenu->popup(QCursor::pos());
            });
    connect(addButton(QStringLiteral("SB99"), QStringLiteral("导出")), &QToolButton::clicked, this,
            &TFkcfx1::exportGrid);
    connect(addButton(QStringLiteral("SBpic"), QStringLiteral("看图")), &QToolButton::clicked, this,
            &TFkcfx1::showPicture);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    connect(addPopupAction(QStringLiteral("N1"), QStringLiteral("单位换算")), &QAction::triggered, this,
            &TFkcfx1::convert);
    connect(addPopupAction(QStringLiteral("N2"), QStringLiteral("补货")), &QAction::triggered, this,
            &TFkcfx1::replenish);
    // A double click on a row opens the same replenish dialog as SB44 and the popup action N2.
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TFkcfx1::replenish);

    auto col = [](const char *field, const char *title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title)};
    };
    grid()->setColumns({col("txm", "编码"), col("ppgg", "商品名称"), col("dw", "单位"), col("kcsl", "库存数量"),
                        col("kcjg", "库存单价"), col("kcje", "库存金额"), col("xj", "销售单价"), col("ms", "描述"),
                        col("bz", "备注"), col("ztbj", "打折标记"), col("lb", "类别")});
    // Service items keep no stock: theirs is never out of order.
    grid()->setRowStyle(RowStyles::redWhen([](const Dataset &ds, int row) {
        // Rows in `Seed::ServiceCategory` are never red. Any other row is red when `kcsl` is not
        // greater than zero: kcsl 0 or -2 is red, kcsl 3 is not.
        if (ds.valueAt(row, ds.columnIndex(QStringLiteral("lb"))).toText() == Seed::ServiceCategory)
            return false;
        return !(ds.valueAt(row, ds.columnIndex(QStringLiteral("kcsl"))).toMoney() > Money());
    }));

    // Panel 0 holds the title, 2 the quantity total, 4 the value total and 6 the note.
    setPanels(7, {60, 20, 100, 20, 100, 20});
    setPanelText(0, QStringLiteral("总计"));
    setPanelText(6, QStringLiteral("默认显示全部库存"));
    // A re-read after a posting: the totals of the rows shown, as every
    // query of this list has them.
    setRecount([this] {
        // The recount refills panel 4, so when prices are hidden it has to be blanked right after,
        // or a re-read would reveal the stock value.
        recount();
        if (!m_settings.showPrices)
            setPanelText(4, QString());
    });

    // `showAll` runs before `fitColumns`, so the columns are sized to the loaded rows.
    showAll();
    grid()->fitColumns();
}

void TFkcfx1::showAll()
{
    // The totals come from `stockSums` over all stock, not from the grid. `showCategory` and
    // `recount` sum the shown rows instead.
    StockView::setTotals(*this, StockView::sums(StockQueries::stockSums()));
    StockView::show(*dataset(), StockQueries::stockRows());
    // Both price columns follow the permission, and panel 4 is cleared because `setTotals` has
    // just filled it.
    grid()->setFieldVisible(QStringLiteral("kcjg"), m_settings.showPrices);
    grid()->setFieldVisible(QStringLiteral("kcje"), m_settings.showPrices);
    if (!m_settings.showPrices)
        setPanelText(4, QString());
}

void TFkcfx1::showCategory(const QString &category)
{
    StockView::show(*dataset(), StockQueries::categoryRows(category));
    recount();
}

void TFkcfx1::recount()
{
    // The totals are summed over the rows now in the dataset. For example, two rows with kcsl 3
    // and 5 give 8 in panel 2, and their kcje values are summed into panel 4.
    StockView::setTotals(*this, StockView::totals(*dataset(), QStringLiteral("kcsl"), QStringLiteral("kcje")));
}

void TFkcfx1::zero()
{
    // The permission is checked before the rows, so an operator without it gets this warning even
    // on an empty list.
    if (!m_settings.mayReset) {
        Msg::warn(this, QStringLiteral("你无权归零库存！"));
        return;
    }
    if (!requireRows(QStringLiteral("没有数据可归零，请先查询！")))
        return;
    if (!Msg::ask(this, QStringLiteral("确定要归零本批库存么？\n\n1、一旦归零，当前显示的这批库存会统一为0  \n\n"
                                       "2、归零只对当前显示的这批库存操作，建议先查询后归零")))
        return;
    // The id of every shown row is collected, not just the selection. Zeroing therefore covers
    // exactly the displayed batch, as the confirmation text says.
    Dataset &q = *dataset();
    QList<qint64> ids;
    const int idColumn = q.columnIndex(QStringLiteral("id"));
    for (int r = 0; r < q.recordCount(); ++r)
        ids << q.valueAt(r, idColumn).toInteger();
    const auto r = StockPosting::zero(q.connection(), ids);
    // On failure nothing is refreshed, so the grid and panels keep their old values.
    if (!r.ok()) {
        Msg::warn(this, r.error);
        return;
    }
    // On success the dataset is refreshed and both panels are set to "0" directly, with no
    // recount.
    q.refresh();
    setPanelText(2, QStringLiteral("0"));
    setPanelText(4, QStringLiteral("0"));
}

void TFkcfx1::convert()
{
    if (!requireRows(QStringLiteral("没有数据可换算，请先查询！")))
        return;
    // The conversion dialog works on the list's dataset.
    TFxgkcfx2 d(*dataset(), this);
    if (Modal::exec(d) != QDialog::Accepted)
        return;
    // The list shows the target row.
    StockView::show(*dataset(), StockQueries::tripleRows(d.targetTriple().txm, d.targetTriple().ppgg,
                                                         d.targetTriple().dw));
    recount();
}

void TFkcfx1::replenish()
{
    if (!requireRows(QStringLiteral("没有数据可补货，请先查询！")))
        return;
    // The operator's name goes to the replenish dialog, and the list is re-read only when the
    // dialog is accepted.
    TFxgkcfx3 d(*dataset(), m_settings.operatorName, this);
    if (Modal::exec(d) != QDialog::Accepted)
        return;
    reread();
}

void TFkcfx1::query()
{
    TFcxsp1 d(this);
    // The query dialog is pointed at this list with the mark "kc".
    d.setTarget(QStringLiteral("kc"), this);
    Modal::exec(d);
    // After the dialog closes, whether a query ran or not, panel 4 is blanked again when prices
    // are hidden.
    if (m_settings.showPrices)
        return;
    setPanelText(4, QString());
}

void TFkcfx1::printPlain()
{
    if (!requirePrintable())
        return;
    // The plain print receives only the quantity total from panel 2. `printPrices` also passes the
    // value total from panel 4.
    ReportForms::preview(ReportForms::Caller::TFkcfx1Gifts, *dataset(), {panelText(2)}, this);
}

void TFkcfx1::printPrices()
{
    // Printing with prices is refused when prices are hidden, before any check of the rows.
    if (!m_settings.showPrices) {
        Msg::warn(this, QStringLiteral("库存价格未显示，不可打印！"));
        return;
    }
    if (!requirePrintable())
        return;
    ReportForms::preview(ReportForms::Caller::TFkcfx1Stock, *dataset(), {panelText(2), panelText(4)}, this);
}

void TFkcfx1::exportGrid()
{
    GridExport::exportList(*this);
}

void TFkcfx1::showPicture()
{
    if (!requireRows(QStringLiteral("没有数据可看图，请先查询！")))
        return;
    // The picture viewer is opened with the same mark "kc" that the query dialog uses.
    TFtjsp2::run(this, QStringLiteral("kc"));
}
