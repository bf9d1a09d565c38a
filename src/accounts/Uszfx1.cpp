/*
 * Shows the other income and expense list over DM1->AQszfx1, opening with today's rows. Panels 2,
 * 3 and 4 hold the sums of se, ze and their difference, kept current through the recount hook.
 * Toolbar buttons, the pop-up menu and double click open TFtjszfx1 or the query dialog. There is
 * no audit step: editing needs only a row, and deleting uses ListWindow's own deleteCurrent.
 */
#include "Uszfx1.h"

#include "Ucxszfx1.h"
#include "Ufinance.h"
#include "Utjszfx1.h"
#include "accounts/accountsqueries.h"
#include "core/clock.h"
#include "db/datamodule.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "widgets/listquery.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QToolButton>

TFszfx1::TFszfx1(QWidget *parent) : ListWindow(&DM1->AQszfx1, parent)
{
    setObjectName(QStringLiteral("TFszfx1"));
    setWindowTitle(QStringLiteral("其他收支"));
    struct Button
    {
        const char *name;
        const char *caption;
        void (TFszfx1::*slot)();
    };
    const Button buttons[] = {
        {"SB44", "新增", &TFszfx1::addRow},   {"SB55", "修改", &TFszfx1::editRow},
        {"SB66", "删除", &TFszfx1::deleteRow}, {"SB77", "查询", &TFszfx1::queryRows},
        {"SB88", "打印", &TFszfx1::printRows}, {"SB99", "导出", &TFszfx1::exportGrid},
    };
    for (const Button &b : buttons)
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                b.slot);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    addRedLegend(QStringLiteral("其他支出费用"));
    connect(addPopupAction(QStringLiteral("N1"), QStringLiteral("删除")), &QAction::triggered, this,
            &TFszfx1::deleteRow);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TFszfx1::editRow);

    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    grid()->setColumns({{QStringLiteral("rq"), QStringLiteral("日期"), centre},
                        {QStringLiteral("lb"), QStringLiteral("类别"), centre},
                        {QStringLiteral("xm"), QStringLiteral("项目")},
                        {QStringLiteral("se"), QStringLiteral("收入额")},
                        {QStringLiteral("ze"), QStringLiteral("支出额")},
                        {QStringLiteral("jsr"), QStringLiteral("经办人")},
                        {QStringLiteral("bz"), QStringLiteral("备注")}});
    // A row is red when its ze is above zero; if the dataset has no ze column, columnIndex gives a
    // negative index and no row turns red.
    grid()->setRowStyle(RowStyles::redWhen([](const Dataset &ds, int row) {
        const int col = ds.columnIndex(QStringLiteral("ze"));
        return col >= 0 && ds.valueAt(row, col).toMoney() > Money();
    }));
    // Panel 0 holds the label, panels 2 to 4 the totals and panel 6 the note about today's data.
    setPanels(7, {60, 20, 120, 120, 120, 20});
    setPanelText(0, QStringLiteral("总计"));
    setPanelText(6, QStringLiteral("默认显示当天数据"));
    setRecount([this] { showTotals(); });
    openToday();
    grid()->fitColumns();
}

void TFszfx1::openToday()
{
    const auto s = AccountsQueries::incomeOf(ListQuery::dateText(Clock::today()));
    ListQuery::run(*dataset(), s.lines, s.bindings);
    showTotals();
}

void TFszfx1::showTotals()
{
    // Sums cover only the rows shown, for example se 500 and ze 120 give 380 in panel 4.
    const Money se = ListQuery::sumShown(*dataset(), QStringLiteral("se"));
    const Money ze = ListQuery::sumShown(*dataset(), QStringLiteral("ze"));
    setPanelMoney(2, se);
    setPanelMoney(3, ze);
    setPanelMoney(4, se - ze);
}

void TFszfx1::addRow()
{
    TFtjszfx1 d(this);
    d.prepareAdd();
    Modal::exec(d);
}

void TFszfx1::editRow()
{
    // Unlike the settlement list, editing needs only a current row, with no audit check.
    if (!requireRows())
        return;
    TFtjszfx1 d(this);
    d.prepareEdit();
    Modal::exec(d);
}

void TFszfx1::deleteRow()
{
    deleteCurrent(QStringLiteral("确定要删除么？"));
}

void TFszfx1::queryRows()
{
    TFcxszfx1 d(this);
    // The totals are refreshed only when the query dialog is accepted.
    if (Modal::exec(d) == QDialog::Accepted)
        showTotals();
}

void TFszfx1::printRows()
{
    if (!requirePrintable())
        return;
    // The report receives the income and expense totals from panels 2 and 3; the balance in panel
    // 4 is not passed.
    ReportForms::preview(ReportForms::Caller::TFszfx1, *dataset(), {panelText(2), panelText(3)}, this);
}

void TFszfx1::exportGrid()
{
    GridExport::exportList(*this);
}
