/*
 * Goods picker used by several dialogs, plus helpers shared by both goods pickers. The picker owns
 * a Dataset of its own on the sp table. It searches that Dataset by name and code, or by tree
 * category. On choice it writes the fields that targets() gives for the mark into the opener's
 * named controls. done() hands some openers their sao mark back on close.
 */
#include "Usp2.h"

#include "Ulbdw.h"
#include "Usp1.h"
#include "Utjsp1.h"
#include "db/datamodule.h"
#include "records/recordsqueries.h"
#include "widgets/categorytree.h"
#include "widgets/datagrid.h"
#include "widgets/modal.h"

#include <QLineEdit>
#include <QPushButton>

Dataset *ownGoodsQuery(QObject *owner)
{
    return DM1 ? new Dataset(DM1->ADOC1, QStringLiteral("sp"), owner) : nullptr;
}

void searchGoods(Dataset &q, const QString &name, const QString &code)
{
    // The result of open is ignored; the query is thawed either way.
    q.freeze();
    q.close();
    const auto s = RecordsQueries::goodsSearch(name, code);
    q.setStatement(s.lines, s.bindings);
    q.open();
    q.thaw();
}

void pickGoodsCategory(Picker &picker, QLineEdit *byName, QLineEdit *byCode, const QString &category)
{
    {
        // Emptying the fields would search twice for nothing.
        const QSignalBlocker a(byName);
        const QSignalBlocker b(byCode);
        byName->clear();
        byCode->clear();
    }
    // With no dataset the fields are still emptied and the grid still gets focus.
    if (Dataset *q = picker.dataset())
        TFsp1::openCategory(*q, category);
    picker.grid()->setFocus(Qt::OtherFocusReason);
}

TFsp2::TFsp2(QWidget *opener) : Picker(nullptr, QStringLiteral("项目"), opener), m_opener(opener)
{
    // The picker starts with no dataset and then takes its own query, separate from the goods
    // list's shared one.
    setDataset(ownGoodsQuery(this));
    setObjectName(QStringLiteral("TFsp2"));
    setWindowTitle(QStringLiteral("选择商品资料"));
    resize(900, 520);

    TreeView1 = new CategoryTree(this);
    // Without a data module the tree stays unbuilt.
    if (DM1)
        TreeView1->build(DM1->ADOC1);
    setSideWidget(TreeView1);

    grid()->setColumns({
        {QStringLiteral("txm"), QStringLiteral("编码")},
        {QStringLiteral("ppgg"), QStringLiteral("商品名称")},
        {QStringLiteral("dw"), QStringLiteral("单位"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("kcsl"), QStringLiteral("库存数量")},
        {QStringLiteral("jj"), QStringLiteral("采购单价")},
        {QStringLiteral("kcjg"), QStringLiteral("库存单价")},
        {QStringLiteral("ms"), QStringLiteral("描述")},
        {QStringLiteral("ztbj"), QStringLiteral("打折标记"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("lb"), QStringLiteral("类别")},
    });

    Edit2 = addSearchField(QStringLiteral("Edit2"), QStringLiteral("按商品名称查询"));
    Edit3 = addSearchField(QStringLiteral("Edit3"), QStringLiteral("按商品编码查询"));
    addChooseButton();
    connect(addButton(QStringLiteral("xin"), QStringLiteral("新增")), &QPushButton::clicked, this,
            [this] { TFtjsp1::runAdd(this, QStringLiteral("新增商品资料")); });
    addCloseButton();

    setSearch([this] {
        if (Dataset *q = dataset())
            searchGoods(*q, Edit2->text(), Edit3->text());
    });
    connect(TreeView1, &CategoryTree::categoryClicked, this,
            [this](const QString &category) { pickGoodsCategory(*this, Edit2, Edit3, category); });
    setOnChosen([this](Dataset &q) {
        // For an unknown mark targets() is empty, so nothing is written.
        for (const Target &t : targets(mark()))
            writeToOpener(m_opener, t.control, q.text(t.field));
    });
}

void TFsp2::run(QWidget *opener, const QString &mark)
{
    TFsp2 picker(opener);
    // prepare runs before exec, because the mark must be set for the columns and the targets.
    picker.prepare(mark);
    Modal::exec(picker);
}

void TFsp2::prepare(const QString &mark)
{
    setMark(mark);
    DataGrid *g = grid();
    // tjcg shows the purchase price and tjrk the stock unit price, matching the price each writes
    // into Edit7. xgkc2 hides the stock price and the description and shows the discount mark.
    // Other marks keep the columns as set.
    if (mark == QLatin1String("tjcg")) {
        g->setFieldVisible(QStringLiteral("jj"), true);
        g->setFieldVisible(QStringLiteral("kcjg"), false);
    } else if (mark == QLatin1String("tjrk")) {
        g->setFieldVisible(QStringLiteral("jj"), false);
        g->setFieldVisible(QStringLiteral("kcjg"), true);
    } else if (mark == QLatin1String("xgkc2")) {
        g->setFieldVisible(QStringLiteral("kcjg"), false);
        g->setFieldVisible(QStringLiteral("ms"), false);
        g->setFieldVisible(QStringLiteral("ztbj"), true);
    }
}

QList<TFsp2::Target> TFsp2::targets(const QString &mark)
{
    auto t = [](const char *field, const char *control) {
        return Target{QString::fromLatin1(field), QString::fromLatin1(control)};
    };
    if (mark == QLatin1String("tjcg"))
        return {t("lb", "lb"), t("txm", "Edit4"), t("ppgg", "Edit5"), t("dw", "Edit6"), t("jj", "Edit7")};
    if (mark == QLatin1String("tjrk"))
        return {t("lb", "lb"), t("txm", "Edit4"), t("ppgg", "Edit5"), t("dw", "Edit6"), t("kcjg", "Edit7")};
    if (mark == QLatin1String("xgkc2"))
        return {t("txm", "Edit5"), t("ppgg", "Edit6"), t("dw", "Edit7")};
    return {};
}

void TFsp2::done(int result)
{
    // Runs for accept and reject alike, before the base class closes the dialog.
    if (mark() == QLatin1String("tjcg") || mark() == QLatin1String("xgkc2"))
        writeToOpener(m_opener, QStringLiteral("sao"), QStringLiteral("sao"));
    Picker::done(result);
}
