/*
 * Builds a goods picker that searches a query of its own, with a category tree beside the grid,
 * name and code search fields, and buttons to choose goods, add goods and close. Choosing does not
 * close the window, because closesOnChoice is turned off here. A search filters that query by the
 * texts of both fields. A click on a category in the tree hands the category and both fields to
 * pickGoodsCategory.
 */
#include "Usp3.h"

#include "Usp1.h"
#include "Usp2.h"
#include "Utjsp1.h"
#include "db/datamodule.h"
#include "widgets/categorytree.h"
#include "widgets/datagrid.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

TFsp3::TFsp3(QWidget *parent) : Picker(nullptr, QStringLiteral("项目"), parent)
{
    setDataset(ownGoodsQuery(this));
    setObjectName(QStringLiteral("TFsp3"));
    setWindowTitle(QStringLiteral("选择商品资料"));
    setWindowFlags(Qt::Widget);
    setModal(false);
    setClosesOnChoice(false);
    resize(860, 460);

    TreeView1 = new CategoryTree(this);
    // The tree is filled from ADOC1 only when the data module exists; otherwise it stays empty and
    // clicks on it have nothing to pick.
    if (DM1)
        TreeView1->build(DM1->ADOC1);
    setSideWidget(TreeView1);

    grid()->setColumns({
        {QStringLiteral("txm"), QStringLiteral("编码")},
        {QStringLiteral("ppgg"), QStringLiteral("商品名称")},
        {QStringLiteral("dw"), QStringLiteral("单位"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("kcsl"), QStringLiteral("库存数量")},
        {QStringLiteral("xj"), QStringLiteral("销售单价")},
        {QStringLiteral("jfjs"), QStringLiteral("积分基数")},
        {QStringLiteral("ms"), QStringLiteral("描述")},
        {QStringLiteral("ztbj"), QStringLiteral("打折标记"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("lb"), QStringLiteral("类别")},
    });
    grid()->setRowStyle(TFsp1::noDiscountInRed());

    Edit2 = addSearchField(QStringLiteral("Edit2"), QStringLiteral("按商品名称查询"));
    Edit3 = addSearchField(QStringLiteral("Edit3"), QStringLiteral("按商品编码查询"));
    addChooseButton();
    connect(addButton(QStringLiteral("xin"), QStringLiteral("新增")), &QPushButton::clicked, this,
            [this] { TFtjsp1::runAdd(this, QStringLiteral("新增商品名称")); });
    connect(addButton(QStringLiteral("guan"), QStringLiteral("关闭")), &QPushButton::clicked, this,
            &TFsp3::closePicker);

    setSearch([this] {
        // With no dataset set, a search does nothing. Otherwise both fields are read afresh at
        // each search, so clearing one field widens the filter.
        if (Dataset *q = dataset())
            searchGoods(*q, Edit2->text(), Edit3->text());
    });
    connect(TreeView1, &CategoryTree::categoryClicked, this,
            [this](const QString &category) { pickGoodsCategory(*this, Edit2, Edit3, category); });
}

void TFsp3::closePicker()
{
    // Inside the main window the picker's parent is a QMdiSubWindow frame; closing that frame
    // takes the picker with it, while closing only the picker would leave the frame open.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}
