/*
 * Goods list window with a category tree at the side. It shares the goods query with the static
 * openers; callers can also point those openers at a query of their own. It draws 不打折 rows red and
 * lets the pop-up menu change the discount mark on the current row. Adding, editing and importing
 * rebuild the tree afterwards. Clicking the tree reopens the list on that category.
 */
#include "Usp1.h"

#include "Ucxsp1.h"
#include "Utjsp1.h"
#include "Utjsp2.h"
#include "db/datamodule.h"
#include "records/recordsqueries.h"
#include "reports/Udr1.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "widgets/categorytree.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QToolButton>

namespace {

// This text is compared with and written into ztbj; the red rows and markNoDiscount depend on its
// exact value.
const QString NoDiscount = QStringLiteral("不打折");

// Leaves the query frozen and closed with the new statement; the caller must open it and then thaw
// it.
void reopen(Dataset &q, const RecordsQueries::Statement &s)
{
    q.freeze();
    q.close();
    q.setStatement(s.lines, s.bindings);
}

} // namespace

TFsp1::TFsp1(QWidget *parent) : ListWindow(&DM1->AQsp1, parent)
{
    setObjectName(QStringLiteral("TFsp1"));
    setWindowTitle(QStringLiteral("商品资料"));
    resize(980, 560);

    // Buttons are created first and connected afterwards by name through button().
    const QList<std::pair<const char *, QString>> buttons{
        {"SBpic", QStringLiteral("看图")}, {"SB33", QStringLiteral("导入")}, {"SB44", QStringLiteral("新增")},
        {"SB55", QStringLiteral("修改")},  {"SB66", QStringLiteral("删除")}, {"SB77", QStringLiteral("查询")},
        {"SB88", QStringLiteral("打印")},  {"SB99", QStringLiteral("导出")}, {"SB100", QStringLiteral("关闭")},
    };
    for (const auto &[name, caption] : buttons)
        addButton(QString::fromLatin1(name), caption);
    addRedLegend(QStringLiteral("不打折商品"));
    connect(button(QStringLiteral("SBpic")), &QToolButton::clicked, this, &TFsp1::showPicture);
    connect(button(QStringLiteral("SB33")), &QToolButton::clicked, this, &TFsp1::importGoods);
    connect(button(QStringLiteral("SB44")), &QToolButton::clicked, this, &TFsp1::addGoods);
    connect(button(QStringLiteral("SB55")), &QToolButton::clicked, this, &TFsp1::editGoods);
    connect(button(QStringLiteral("SB66")), &QToolButton::clicked, this, &TFsp1::deleteGoods);
    connect(button(QStringLiteral("SB77")), &QToolButton::clicked, this, &TFsp1::queryGoods);
    connect(button(QStringLiteral("SB88")), &QToolButton::clicked, this, &TFsp1::printGoods);
    connect(button(QStringLiteral("SB99")), &QToolButton::clicked, this, &TFsp1::exportGoods);

    N2 = addPopupAction(QStringLiteral("N2"), QStringLiteral("删除"));
    N3 = addPopupAction(QStringLiteral("N3"), QStringLiteral("改标记：不打折"));
    N4 = addPopupAction(QStringLiteral("N4"), QStringLiteral("改标记：打折"));
    // The pop-up 删除 and a double click press the toolbar buttons, so they share those buttons'
    // handlers.
    connect(N2, &QAction::triggered, this, [this] { button(QStringLiteral("SB66"))->click(); });
    connect(N3, &QAction::triggered, this, &TFsp1::markNoDiscount);
    connect(N4, &QAction::triggered, this, &TFsp1::markDiscount);
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { button(QStringLiteral("SB55"))->click(); });

    // The tree is built from the connection and placed beside the grid; refreshTree rebuilds it
    // later.
    TreeView1 = new CategoryTree(this);
    TreeView1->build(DM1->ADOC1);
    setSideWidget(TreeView1);
    connect(TreeView1, &CategoryTree::categoryClicked, this, &TFsp1::treeClicked);

    grid()->setColumns(columns());
    grid()->setRowStyle(noDiscountInRed());
    // Three panels, with the goods count shown in panel 0.
    setPanels(3, {80, 80});
    setCountPanel(0, QStringLiteral("商品数："));

    openAll();
}

QList<GridColumn> TFsp1::columns()
{
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    return {
        {QStringLiteral("txm"), QStringLiteral("编码")},
        {QStringLiteral("ppgg"), QStringLiteral("商品名称")},
        {QStringLiteral("dw"), QStringLiteral("单位"), centre},
        {QStringLiteral("jj"), QStringLiteral("采购单价")},
        {QStringLiteral("xj"), QStringLiteral("销售单价")},
        {QStringLiteral("kcsl"), QStringLiteral("库存数量")},
        {QStringLiteral("kcjg"), QStringLiteral("库存单价")},
        {QStringLiteral("kcje"), QStringLiteral("库存金额")},
        {QStringLiteral("slt"), QStringLiteral("数量提成")},
        {QStringLiteral("jet"), QStringLiteral("金额提成")},
        {QStringLiteral("jfjs"), QStringLiteral("积分基数")},
        {QStringLiteral("ms"), QStringLiteral("描述")},
        {QStringLiteral("bz"), QStringLiteral("备注")},
        {QStringLiteral("ztbj"), QStringLiteral("打折标记"), centre},
        {QStringLiteral("lb"), QStringLiteral("类别")},
    };
}

RowStyleRule TFsp1::noDiscountInRed()
{
    // The predicate compares each row's ztbj with NoDiscount. For example, a row holding "打折" is
    // not drawn red.
    return RowStyles::redWhen(
        [](const Dataset &ds, int row) { return RowStyles::textIs(ds, row, QStringLiteral("ztbj"), NoDiscount); });
}

bool TFsp1::openAll()
{
    Dataset &q = DM1->AQsp1;
    // Thaw follows open even when open fails, pairing the freeze done in reopen.
    reopen(q, RecordsQueries::goods());
    const bool ok = q.open();
    q.thaw();
    return ok;
}

bool TFsp1::openCategory(const QString &category)
{
    // Reuses the overload on the list's shared query.
    return openCategory(DM1->AQsp1, category);
}

bool TFsp1::openCategory(Dataset &q, const QString &category)
{
    reopen(q, RecordsQueries::goodsOfCategory(category));
    const bool ok = q.open();
    q.thaw();
    return ok;
}

void TFsp1::treeClicked(const QString &category)
{
    // A tree click filters the list directly through the shared query.
    openCategory(category);
}

void TFsp1::importGoods()
{
    if (!requireOpen())
        return;
    // After the import the tree is rebuilt; the list itself is not reopened here.
    TFdr1::run(this, QStringLiteral("sp"), [this] { refreshTree(); });
}

// The goods dialog's category list can add and delete categories.
void TFsp1::refreshTree()
{
    TreeView1->build(DM1->ADOC1);
}

void TFsp1::addGoods()
{
    // refreshTree runs as soon as runAdd returns, whatever was saved.
    TFtjsp1::runAdd(this);
    refreshTree();
}

void TFsp1::editGoods()
{
    // Editing needs a current row; the tree is rebuilt only after that check passes.
    if (!requireRows())
        return;
    TFtjsp1::runEdit(this);
    refreshTree();
}

void TFsp1::deleteGoods()
{
    deleteCurrent(QStringLiteral("确定要删除此商品么？\n\n一旦删除，对应的库存也会删除  "));
}

void TFsp1::queryGoods()
{
    TFcxsp1 d(this);
    // The query dialog is told which list to fill: mark "sp" and this window.
    d.setTarget(QStringLiteral("sp"), this);
    Modal::exec(d);
}

void TFsp1::printGoods()
{
    if (!requirePrintable())
        return;
    // Prints the list's current dataset through the goods report.
    ReportForms::preview(ReportForms::Caller::TFsp1, *dataset(), {}, this);
}

void TFsp1::exportGoods()
{
    GridExport::exportList(*this);
}

void TFsp1::showPicture()
{
    // Viewing a picture needs a current row; the message asks for a query first.
    if (!requireRows(QStringLiteral("没有数据可看图，请先查询！")))
        return;
    TFtjsp2::run(this, QStringLiteral("sp"));
}

void TFsp1::markNoDiscount()
{
    if (!requireRows(QStringLiteral("没有项目可修改！")))
        return;
    Dataset &q = *dataset();
    // Already 不打折: nothing is written.
    if (q.text(QStringLiteral("ztbj")) == NoDiscount) {
        Msg::warn(this, QStringLiteral("“不打折”标记，无须修改！"));
        return;
    }
    // Edit, set and post act on the current row. A failed post cancels the change, and a conflict
    // also refreshes the query.
    if (!q.edit()) {
        Msg::warn(this, q.lastError());
        return;
    }
    q.set(QStringLiteral("ztbj"), NoDiscount);
    if (!q.post()) {
        Msg::warn(this, q.lastError());
        q.cancel();
        if (q.lastErrorIsConflict())
            q.refresh();
    }
}

void TFsp1::markDiscount()
{
    if (!requireRows(QStringLiteral("没有项目可修改！")))
        return;
    Dataset &q = *dataset();
    // Unlike markNoDiscount, the row is written even when it already holds 打折.
    if (!q.edit()) {
        Msg::warn(this, q.lastError());
        return;
    }
    q.set(QStringLiteral("ztbj"), QStringLiteral("打折"));
    if (!q.post()) {
        Msg::warn(this, q.lastError());
        q.cancel();
        if (q.lastErrorIsConflict())
            q.refresh();
    }
}
