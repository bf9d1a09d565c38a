/*
 * Window for the top-up list over DM1->AQczfx1. It opens on today's rows and keeps two money
 * totals in the status bar. The constructor wires the toolbar from a table of button names,
 * captions and slots, and adds the pop-up actions, grid columns, row colouring and panels.
 * showTotals runs after opening, after an accepted query and whenever the list recounts. Un-audit
 * and delete go through the ListWindow helpers, with TopUp functions on DM1->ADOC1 that return an
 * empty text on success and the error otherwise. Add, edit, query and tiers each open their dialog
 * modally on the stack.
 */
#include "Uczfx1.h"

#include "Ucxcz1.h"
#include "Uczzs1.h"
#include "Umoneykit.h"
#include "Utjcz1.h"
#include "core/clock.h"
#include "core/session.h"
#include "db/datamodule.h"
#include "members/memberqueries.h"
#include "members/topup.h"
#include "reports/export.h"
#include "reports/receiptprint.h"
#include "reports/reportforms.h"
#include "widgets/listquery.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QToolButton>

TFczfx1::TFczfx1(QWidget *parent) : ListWindow(&DM1->AQczfx1, parent)
{
    setObjectName(QStringLiteral("TFczfx1"));
    setWindowTitle(QStringLiteral("会员充款"));
    struct Button
    {
        const char *name;
        const char *caption;
        // A pointer to member, so one connect loop serves every button. The captions are converted
        // with fromUtf8 because they are non-ASCII literals.
        void (TFczfx1::*slot)();
    };
    const Button buttons[] = {
        {"SB33", "反审", &TFczfx1::unauditRow}, {"SB44", "新增", &TFczfx1::addRow},
        {"SB55", "修改", &TFczfx1::editRow},    {"SB66", "删除", &TFczfx1::deleteRow},
        {"SB77", "查询", &TFczfx1::queryRows},  {"SB88", "打印", &TFczfx1::printRows},
        {"SB99", "导出", &TFczfx1::exportGrid}, {"zengsong", "充值赠送", &TFczfx1::editTiers},
    };
    for (const Button &b : buttons)
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                b.slot);
    button(QStringLiteral("SB33"))->setToolTip(QStringLiteral("取消审核"));
    button(QStringLiteral("zengsong"))->setToolTip(QStringLiteral("设置充值赠送档次"));
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    addRedLegend(QStringLiteral("充款＜0：会员提款"));
    connect(addPopupAction(QStringLiteral("N1"), QStringLiteral("删除")), &QAction::triggered, this,
            &TFczfx1::deleteRow);
    connect(addPopupAction(QStringLiteral("N2"), QStringLiteral("反审核")), &QAction::triggered, this,
            &TFczfx1::unauditRow);
    connect(addPopupAction(QStringLiteral("N3"), QStringLiteral("补打小票")), &QAction::triggered, this,
            &TFczfx1::reprintReceipt);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TFczfx1::editRow);

    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    QList<GridColumn> cols{{QStringLiteral("shbj"), QStringLiteral("审核"), centre},
                           {QStringLiteral("rq"), QStringLiteral("日期"), centre},
                           {QStringLiteral("hybm"), QStringLiteral("会员卡号")},
                           {QStringLiteral("hymc"), QStringLiteral("会员姓名")},
                           {QStringLiteral("je"), QStringLiteral("充款金额")},
                           {QStringLiteral("zs"), QStringLiteral("赠送金额")},
                           {QStringLiteral("jsr"), QStringLiteral("经办人")},
                           {QStringLiteral("bz"), QStringLiteral("备注")}};
    // Index 4 is the je column, so this line depends on the order of cols.
    cols[4].background = RowStyles::Balance;
    grid()->setColumns(cols);
    // Rows with a negative je are styled as the legend describes: a negative top-up is a
    // withdrawal.
    grid()->setRowStyle(RowStyles::auditedList(
        [](const Dataset &ds, int row) { return RowStyles::anyNegative(ds, row, {QStringLiteral("je")}); }));
    // Panels 0 and 3 hold labels, 2 and 4 the totals, and 5 a note.
    setPanels(6, {60, 20, 120, 50, 120});
    setPanelText(0, QStringLiteral("总计"));
    setPanelText(3, QStringLiteral("赠送"));
    setPanelText(5, QStringLiteral("默认显示当天数据"));
    // The list calls showTotals on each recount, so the totals follow the rows shown.
    setRecount([this] { showTotals(); });
    openToday();
    grid()->fitColumns();
}

void TFczfx1::openToday()
{
    // Uses today's date as text from ListQuery::dateText, with its bindings.
    const auto s = MemberQueries::topUpsOf(ListQuery::dateText(Clock::today()));
    ListQuery::run(*dataset(), s.lines, s.bindings);
    showTotals();
}

void TFczfx1::showTotals()
{
    setPanelMoney(2, ListQuery::sumShown(*dataset(), QStringLiteral("je")));
    setPanelMoney(4, ListQuery::sumShown(*dataset(), QStringLiteral("zs")));
}

void TFczfx1::unauditRow()
{
    // The first function reports whether the current row's shbj equals TopUp::Unaudited. The
    // second un-audits the row by id in the current operator's name.
    const bool done = unauditCurrent(
        [this] { return dataset()->text(QStringLiteral("shbj")) == TopUp::Unaudited; },
        [](qint64 id) {
            const TopUp::Result r = TopUp::unaudit(DM1->ADOC1, id, Session::current().operatorName());
            return r.ok() ? QString() : r.error;
        });
    // The member list, when open, is requeried so that it reflects the change.
    if (done)
        ListQuery::refreshIfOpen(DM1->AQkh1);
}

void TFczfx1::addRow()
{
    TFtjcz1 d(this);
    d.prepareAdd();
    Modal::exec(d);
}

void TFczfx1::editRow()
{
    // The edit dialog opens only when requireUnaudited accepts this check of shbj against
    // TopUp::Unaudited.
    if (!requireUnaudited([this] { return dataset()->text(QStringLiteral("shbj")) == TopUp::Unaudited; }))
        return;
    TFtjcz1 d(this);
    d.prepareEdit();
    Modal::exec(d);
}

void TFczfx1::deleteRow()
{
    removeCurrent(QStringLiteral("确定要删除么？"), [](qint64 id) {
        const TopUp::Result r = TopUp::remove(DM1->ADOC1, id);
        return r.ok() ? QString() : r.error;
    });
}

void TFczfx1::queryRows()
{
    TFcxcz1 d(this);
    // A cancelled query leaves the rows and their totals as they were.
    if (Modal::exec(d) == QDialog::Accepted)
        showTotals();
}

void TFczfx1::printRows()
{
    if (!requirePrintable())
        return;
    // The two total panels' texts go to the report as shown, not recomputed.
    ReportForms::preview(ReportForms::Caller::TFczfx1, *dataset(), {panelText(2), panelText(4)}, this);
}

void TFczfx1::exportGrid()
{
    GridExport::exportList(*this);
}

void TFczfx1::editTiers()
{
    TFczzs1 d(this);
    Modal::exec(d);
}

void TFczfx1::reprintReceipt()
{
    Dataset &ds = *dataset();
    if (!ds.isOpen() || ds.isEmpty()) {
        Msg::warn(this, QStringLiteral("没有数据可打印，请先查询！"));
        return;
    }
    const ReceiptPrint::ShopSettings shop = ReceiptPrint::shopSettings();
    // Goes on when the mode is 并口小票 or has a receipt form; any other mode means nothing is
    // printed.
    if (shop.mode != QStringLiteral("并口小票") && !ReceiptPrint::formOf(shop.mode)) {
        Msg::warn(this, QStringLiteral("店铺信息中的打印机设置为不打印，没有小票可补打。"));
        return;
    }
    TopUpReceipt t;
    t.date = ds.text(QStringLiteral("rq"));
    t.cardNumber = ds.text(QStringLiteral("hybm"));
    t.memberName = ds.text(QStringLiteral("hymc"));
    t.amount = ds.money(QStringLiteral("je"));
    t.bonus = ds.money(QStringLiteral("zs"));
    t.handler = ds.text(QStringLiteral("jsr"));
    t.remark = ds.text(QStringLiteral("bz"));
    t.reprintMark = QStringLiteral("（补打）");
    // The balance before it, from the balance the ledger recorded after it.
    const qint64 id = ds.text(QStringLiteral("id")).toLongLong();
    if (const auto after = TopUp::balanceAfter(DM1->ADOC1, id))
        t.balanceBefore = *after - t.amount - t.bonus;
    const ReceiptPrint::Printed printed = ReceiptPrint::printTopUp(this, t, shop);
    // Any note from the printer is added to the success message with a full stop.
    if (!printed.ok)
        Msg::warn(this, QStringLiteral("充款小票没有补打：%1。").arg(printed.error));
    else
        Msg::info(this, QStringLiteral("充款小票已补打。")
                            + (printed.note.isEmpty() ? QString() : printed.note + QStringLiteral("。")));
}
