/*
 * Member consumption bill list: it shows bill headers from the shared AQxsz1 query with quantity
 * and amount totals, and opens on today's bills ordered by number. Buttons, the pop-up menu and
 * double clicks lead to three actions: looking at a bill in a TFllxsd1 browse window in the same
 * MDI area, deleting a bill with its detail and receivables through Bills::remove, or un-auditing
 * it back to held through Bills::unaudit. After a delete or an un-audit, afterChange flushes the
 * change hub, rereads the list, puts the cursor back and then refreshes or closes the browse
 * window.
 */
#include "Uxsgl1.h"

#include "Ucxxsd1.h"
#include "Ullxsd1.h"
#include "Usalesview.h"
#include "core/clock.h"
#include "core/session.h"
#include "db/changes.h"
#include "db/datamodule.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "sales/bills.h"
#include "sales/posting.h"
#include "widgets/mdichildren.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QToolButton>

TFxsgl1::TFxsgl1(QWidget *parent) : ListWindow(&DM1->AQxsz1, parent)
{
    setObjectName(QStringLiteral("TFxsgl1"));
    setWindowTitle(QStringLiteral("会员消费单"));
    addLegend(QStringLiteral("未审核单据"), RowStyles::Unaudited);
    // The table pairs each button's object name and caption with its slot, so one loop creates and
    // connects all five; the close button and SB44 are added outside it.
    struct Button
    {
        const char *name;
        const char *caption;
        void (TFxsgl1::*slot)();
    };
    const Button buttons[] = {
        {"SB55", "查单", &TFxsgl1::lookAtBill}, {"SB66", "删除", &TFxsgl1::deleteBill},
        {"SB77", "查询", &TFxsgl1::query},      {"SB88", "打印", &TFxsgl1::print},
        {"SB99", "导出", &TFxsgl1::exportGrid},
    };
    for (const Button &b : buttons)
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                b.slot);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    connect(addButton(QStringLiteral("SB44"), QStringLiteral("反审")), &QToolButton::clicked, this,
            &TFxsgl1::unaudit);
    connect(addPopupAction(QStringLiteral("N1"), QStringLiteral("删除")), &QAction::triggered, this,
            &TFxsgl1::deleteBill);
    connect(addPopupAction(QStringLiteral("N2"), QStringLiteral("反审核")), &QAction::triggered, this,
            &TFxsgl1::unaudit);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TFxsgl1::lookAtBill);

    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    auto col = [](const char *field, const char *title, Qt::Alignment a = {}) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), a};
    };
    grid()->setColumns({col("shbj", "审核", centre), col("dh", "单号", centre), col("rq", "消费日期", centre),
                        col("hybm", "会员卡号"), col("hymc", "会员姓名"), col("hjsl", "合计数量"),
                        col("hjje", "合计金额"), col("bcjf", "本次积分"), col("jsr", "业务员"),
                        col("zhidan", "操作员"), col("kdrq", "开单日期", centre), col("bz", "备注")});
    grid()->setRowStyle(RowStyles::auditedList());

    // There are six panels: 2 and 3 take the quantity and amount sums, and 5 holds a note.
    setPanels(6, {60, 20, 120, 120, 20});
    setPanelText(0, QStringLiteral("总计"));
    setPanelText(5, QStringLiteral("默认显示当天数据"));
    // A recount sums the rows shown; showBills instead takes its sums from a separate statement
    // over the filter.
    setRecount([this] { recount(); });
    // byNumber is true only for this opening load.
    showBills(SalesQueries::billsOf(Clock::today().toString(QStringLiteral("yyyy-MM-dd"))), true);
    grid()->fitColumns();
}

void TFxsgl1::showBills(const SalesQueries::BillFilter &f, bool byNumber)
{
    // The sums come from their own statement over the filter, not from the grid rows, and are set
    // before the rows are loaded.
    const QList<Money> s = SalesView::sums(SalesQueries::billSums(f), {QStringLiteral("zsl"), QStringLiteral("zje")});
    setPanelMoney(2, s[0]);
    setPanelMoney(3, s[1]);
    SalesView::show(*dataset(), SalesQueries::billRows(f, byNumber));
}

void TFxsgl1::recount()
{
    const QList<Money> t = SalesView::totals(*dataset(), {QStringLiteral("hjsl"), QStringLiteral("hjje")});
    setPanelMoney(2, t[0]);
    setPanelMoney(3, t[1]);
}

TFllxsd1 *TFxsgl1::browseWindow() const
{
    // areaOf takes a non-const widget, hence the cast; without an MDI area there is no browse
    // window to find.
    QMdiArea *area = MdiChildren::areaOf(const_cast<TFxsgl1 *>(this));
    return area ? MdiChildren::find<TFllxsd1>(area) : nullptr;
}

void TFxsgl1::lookAtBill()
{
    if (!requireRows(QStringLiteral("没有单据可查单，请先查询！")))
        return;
    QMdiArea *area = MdiChildren::areaOf(this);
    if (!area)
        return;
    // An open browse window is activated and reused, and a new one is built on this list's
    // dataset; showCurrent is called in both cases.
    TFllxsd1 *browse =
        MdiChildren::activateOrCreate<TFllxsd1>(area, [this] { return new TFllxsd1(dataset()); });
    browse->showCurrent();
}

void TFxsgl1::afterChange(qint64 id)
{
    Dataset &q = *dataset();
    // The posted detail and receivables of the bill are gone or changed:
    // every list showing them reads them again, this one too.
    Changes::hub().flush();
    // reread replaces the rows, so the cursor is moved back by id afterwards; an id of 0, as after
    // a delete, leaves it where reread put it.
    reread();
    if (id > 0)
        q.locate(QStringLiteral("id"), id);
    // The browse window is only touched if one is open; it is closed when the list is now empty
    // and refreshed otherwise.
    if (TFllxsd1 *browse = browseWindow()) {
        if (q.isEmpty())
            browse->close(); // the last listed bill went
        else
            browse->showCurrent();
    }
}

void TFxsgl1::deleteBill()
{
    if (!requireRows(QStringLiteral("没有单据可删除，请先查询！")))
        return;
    if (!Msg::ask(this, QStringLiteral("确定要删除此单据么？\r提醒：同时删除与本单对应的明细和欠款！")))
        return;
    // The bill is identified by the dh of the current row.
    const Bills::Result r = Bills::remove(DM1->ADOC1, dataset()->text(QStringLiteral("dh")));
    if (!r.ok()) {
        // Failed gets an error box with the message prefixed; any other status that is not ok is
        // shown as a warning with its text alone.
        if (r.status == Bills::Status::Failed)
            Msg::error(this, QStringLiteral("删除失败：") + r.error);
        else
            Msg::warn(this, r.error);
        return;
    }
    // An id of 0 is passed because the deleted row cannot be located again.
    afterChange(0);
}

void TFxsgl1::unaudit()
{
    if (!requireRows(QStringLiteral("没有单据可反审，请先查询！")))
        return;
    Dataset &q = *dataset();
    // A bill that is already held is refused here, before any question is asked.
    if (q.text(QStringLiteral("shbj")) == Posting::Held) {
        Msg::warn(this, QStringLiteral("本单据已经反审！"));
        return;
    }
    if (!Msg::ask(this, QStringLiteral("确定要反审此单据么？")))
        return;
    // The id is read before the un-audit because afterChange rereads the list and needs it to find
    // the same bill again.
    const qint64 id = q.id();
    // The un-audit is recorded under the current operator's name.
    const Bills::Result r =
        Bills::unaudit(DM1->ADOC1, q.text(QStringLiteral("dh")), Session::current().operatorName());
    if (!r.ok()) {
        if (r.status == Bills::Status::Failed)
            Msg::error(this, QStringLiteral("反审失败：") + r.error);
        else
            Msg::warn(this, r.error);
        return;
    }
    afterChange(id);
}

void TFxsgl1::query()
{
    TFcxxsd1 d(this);
    Modal::exec(d);
}

void TFxsgl1::print()
{
    if (!requireRows(QStringLiteral("没有单据可打印，请先查询！")))
        return;
    // Panels 2 and 3 pass their formatted totals to the report.
    ReportForms::preview(ReportForms::Caller::TFxsgl1, *dataset(), {panelText(2), panelText(3)}, this);
}

void TFxsgl1::exportGrid()
{
    GridExport::exportList(*this);
}
