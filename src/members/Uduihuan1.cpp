/*
 * A list window over DM1->AQduihuan1 for exchanges of points for gifts. The constructor connects a
 * table of toolbar buttons and the pop-up actions to their slots, sets up columns and footer
 * panels, and opens today's exchanges. showTotals recomputes panel 2 (quantity) and panel 4
 * (points) after opening, after an accepted query and on every recount. Un-auditing goes through
 * Exchange::unaudit, then rereads the list, returns to the same row and refreshes DM1->AQkh1 and
 * DM1->AQzp1 when they are open. Editing is allowed only on unaudited rows.
 */
#include "Uduihuan1.h"

#include "Ucxdui1.h"
#include "Umoneykit.h"
#include "Utjdui1.h"
#include "core/clock.h"
#include "core/session.h"
#include "db/datamodule.h"
#include "members/exchange.h"
#include "members/memberqueries.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "widgets/listquery.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QToolButton>

TFduihuan1::TFduihuan1(QWidget *parent) : ListWindow(&DM1->AQduihuan1, parent)
{
    setObjectName(QStringLiteral("TFduihuan1"));
    setWindowTitle(QStringLiteral("积分兑换赠品"));
    // Each entry pairs a button's object name and caption with the member slot its click calls;
    // SB100 is added after the loop with no slot connected here.
    struct Button
    {
        const char *name;
        const char *caption;
        void (TFduihuan1::*slot)();
    };
    const Button buttons[] = {
        {"SB33", "反审", &TFduihuan1::unauditRow}, {"SB44", "新增", &TFduihuan1::addRow},
        {"SB55", "修改", &TFduihuan1::editRow},    {"SB66", "删除", &TFduihuan1::deleteRow},
        {"SB77", "查询", &TFduihuan1::queryRows},  {"SB88", "打印", &TFduihuan1::printRows},
        {"SB99", "导出", &TFduihuan1::exportGrid},
    };
    for (const Button &b : buttons)
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                b.slot);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    addLegend(QStringLiteral("未审核数据"), RowStyles::Unaudited);
    connect(addPopupAction(QStringLiteral("N2"), QStringLiteral("删除")), &QAction::triggered, this,
            &TFduihuan1::deleteRow);
    connect(addPopupAction(QStringLiteral("N3"), QStringLiteral("反审核")), &QAction::triggered, this,
            &TFduihuan1::unauditRow);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TFduihuan1::editRow);

    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const auto col = [](const char *field, const char *title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title)};
    };
    // The alignment lines below address columns by position (0 is shbj, 1 is rq), so reordering
    // this list means updating those indexes.
    QList<GridColumn> cols{col("shbj", "审核"), col("rq", "日期"),      col("txm", "编码"),   col("ppgg", "赠品名称"),
                           col("dw", "单位"),   col("sl", "数量"),      col("jfjs", "扣分基数"), col("bcjf", "本次扣分"),
                           col("hybm", "会员卡号"), col("hymc", "会员姓名"), col("jsr", "经办人"), col("bz", "备注")};
    cols[0].alignment = centre;
    cols[1].alignment = centre;
    grid()->setColumns(cols);
    grid()->setRowStyle(RowStyles::auditedList());
    // Seven panels take six widths; panel 0 holds the label, 2 and 4 the totals, and 6 the note
    // about the default view.
    setPanels(7, {60, 20, 100, 20, 100, 20});
    setPanelText(0, QStringLiteral("总计"));
    setPanelText(6, QStringLiteral("默认显示当天兑换"));
    setRecount([this] { showTotals(); });
    openToday();
    grid()->fitColumns();
}

void TFduihuan1::openToday()
{
    // Today's date, as text, becomes the binding of the exchanges query; the totals follow the
    // rows just loaded.
    const auto s = MemberQueries::exchangesOf(ListQuery::dateText(Clock::today()));
    ListQuery::run(*dataset(), s.lines, s.bindings);
    showTotals();
}

void TFduihuan1::showTotals()
{
    setPanelMoney(2, ListQuery::sumShown(*dataset(), QStringLiteral("sl")));
    setPanelMoney(4, ListQuery::sumShown(*dataset(), QStringLiteral("bcjf")));
}

void TFduihuan1::unauditRow()
{
    // The checks run in order: rows present, user confirmation, then the row already unaudited. So
    // a user can confirm and then learn that nothing needs doing.
    if (!requireRows(QStringLiteral("没有数据可反审，请先查询！")))
        return;
    if (!Msg::ask(this, QStringLiteral("确定要反审么？")))
        return;
    if (dataset()->text(QStringLiteral("shbj")) == Exchange::Unaudited) {
        Msg::warn(this, QStringLiteral("数据已经反审！"));
        return;
    }
    // The id is read before reread so that locate can return to the same exchange after the
    // reload.
    const qint64 id = dataset()->id();
    const Exchange::Result r = Exchange::unaudit(DM1->ADOC1, id, Session::current().operatorName());
    if (!r.ok()) {
        Msg::warn(this, r.error);
        return;
    }
    reread();
    dataset()->locate(QStringLiteral("id"), id);
    ListQuery::refreshIfOpen(DM1->AQkh1);
    ListQuery::refreshIfOpen(DM1->AQzp1);
}

void TFduihuan1::addRow()
{
    TFtjdui1 d(this);
    d.prepareAdd();
    Modal::exec(d);
}

void TFduihuan1::editRow()
{
    // The predicate marks a row as editable only when its shbj equals Exchange::Unaudited.
    if (!requireUnaudited([this] { return dataset()->text(QStringLiteral("shbj")) == Exchange::Unaudited; }))
        return;
    TFtjdui1 d(this);
    d.prepareEdit();
    Modal::exec(d);
}

void TFduihuan1::deleteRow()
{
    // The callback gets the current row's id and returns a null QString when Exchange::remove
    // succeeds, otherwise its error text.
    removeCurrent(QStringLiteral("确定要删除么？"), [](qint64 id) {
        const Exchange::Result r = Exchange::remove(DM1->ADOC1, id);
        return r.ok() ? QString() : r.error;
    });
}

void TFduihuan1::queryRows()
{
    TFcxdui1 d(this);
    // The totals are recomputed only when the query dialog is accepted.
    if (Modal::exec(d) == QDialog::Accepted)
        showTotals();
}

void TFduihuan1::printRows()
{
    if (!requirePrintable())
        return;
    // The report receives the total-quantity text of panel 2 as its extra value.
    ReportForms::preview(ReportForms::Caller::TFduihuan1, *dataset(), {panelText(2)}, this);
}

void TFduihuan1::exportGrid()
{
    GridExport::exportList(*this);
}
