/*
 * Supplier list window over the shared supplier query. The constructor creates the toolbar, pop-up
 * and double-click hooks, sets the grid columns and status panels, then loads every supplier.
 * Import, edit and print first check the list's state through ListWindow helpers. After that, the
 * slots hand off to the import, add/edit, query, print or export code. Import reloads the list
 * through openAll when it finishes.
 */
#include "Ughs1.h"

#include "Ucxghs1.h"
#include "Utjghs1.h"
#include "db/datamodule.h"
#include "records/recordsqueries.h"
#include "reports/Udr1.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "widgets/look.h"
#include "widgets/modal.h"

#include <QAction>
#include <QToolButton>

TFghs1::TFghs1(QWidget *parent) : ListWindow(&DM1->AQghs1, parent)
{
    setObjectName(QStringLiteral("TFghs1"));
    setWindowTitle(QStringLiteral("厂商资料"));
    Look::cream(this);

    // A table of toolbar buttons lets one loop connect each name, caption and slot.
    struct Button
    {
        const char *name;
        const char *caption;
        void (TFghs1::*slot)();
    };
    const Button buttons[] = {
        {"SB33", "导入", &TFghs1::importSuppliers}, {"SB44", "新增", &TFghs1::addSupplier},
        {"SB55", "修改", &TFghs1::editSupplier},    {"SB66", "删除", &TFghs1::deleteSupplier},
        {"SB77", "查询", &TFghs1::querySuppliers},  {"SB88", "打印", &TFghs1::printSuppliers},
        {"SB99", "导出", &TFghs1::exportGrid},
    };
    for (const Button &b : buttons)
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                b.slot);
    // The close button is added last and gets no slot connection in this file.
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    connect(addPopupAction(QStringLiteral("N1"), QStringLiteral("删除")), &QAction::triggered, this,
            &TFghs1::deleteSupplier);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TFghs1::editSupplier);

    grid()->setColumns(columns());
    setPanels(2, {80});
    setCountPanel(0, QStringLiteral("厂商数："));

    openAll();
}

QList<GridColumn> TFghs1::columns()
{
    return {
        {QStringLiteral("mc"), QStringLiteral("名称")},
        {QStringLiteral("lxr"), QStringLiteral("联系人")},
        {QStringLiteral("lxdh"), QStringLiteral("联系方式")},
        {QStringLiteral("lxcz"), QStringLiteral("传真号码")},
        {QStringLiteral("lxdz"), QStringLiteral("联系地址")},
        {QStringLiteral("yb"), QStringLiteral("邮政编码"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("yhmc"), QStringLiteral("开户银行")},
        {QStringLiteral("yhzh"), QStringLiteral("银行帐号")},
        {QStringLiteral("bz"), QStringLiteral("备注")},
    };
}

bool TFghs1::openAll()
{
    Dataset &q = DM1->AQghs1;
    // Close, new statement and open run between freeze and thaw. Thaw runs even when open fails,
    // so the query is not left frozen.
    q.freeze();
    q.close();
    q.setStatement(RecordsQueries::suppliers().lines);
    const bool ok = q.open();
    q.thaw();
    return ok;
}

void TFghs1::importSuppliers()
{
    if (!requireOpen())
        return;
    // The lambda captures nothing and calls the static openAll to reload the list after the
    // import.
    TFdr1::run(this, QStringLiteral("ghs"), [] { openAll(); });
}

void TFghs1::addSupplier()
{
    TFtjghs1::runAdd(this);
}

void TFghs1::editSupplier()
{
    // Editing needs a current row; adding does not.
    if (!requireRows())
        return;
    TFtjghs1::runEdit(this);
}

void TFghs1::deleteSupplier()
{
    deleteCurrent(QStringLiteral("确定要删除此厂商么？"));
}

void TFghs1::querySuppliers()
{
    TFcxghs1 d(this);
    Modal::exec(d);
}

void TFghs1::printSuppliers()
{
    if (!requirePrintable())
        return;
    ReportForms::preview(ReportForms::Caller::TFghs1, *dataset(), {}, this);
}

void TFghs1::exportGrid()
{
    GridExport::exportList(*this);
}
