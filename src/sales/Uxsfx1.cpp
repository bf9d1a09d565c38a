/*
 * Member consumption detail list window: it builds a fifteen-column grid over the shared AQxsfx1
 * query, shows today's posted lines on opening, and keeps panel totals of quantity, amount, cost
 * and profit. Rows arrive either through showLines with a filter or through showStatement with a
 * separate sums statement, as the statistics window's detail does. Both paths store the sums
 * statement in m_sums, so showSums can rerun it after a recount. Cost and profit columns and
 * panels appear only when the session's operator is an administrator, and showSums checks this
 * again each time it runs.
 */
#include "Uxsfx1.h"

#include "Ucxxs1.h"
#include "Usalesview.h"
#include "core/clock.h"
#include "core/session.h"
#include "db/datamodule.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "widgets/modal.h"

#include <QToolButton>

TFxsfx1::TFxsfx1(QWidget *parent) : ListWindow(&DM1->AQxsfx1, parent)
{
    setObjectName(QStringLiteral("TFxsfx1"));
    setWindowTitle(QStringLiteral("会员消费明细表"));
    addLegend(QStringLiteral("数量＜0：退货"));
    connect(addButton(QStringLiteral("SB77"), QStringLiteral("查询")), &QToolButton::clicked, this, &TFxsfx1::query);
    connect(addButton(QStringLiteral("SB88"), QStringLiteral("打印")), &QToolButton::clicked, this, &TFxsfx1::print);
    connect(addButton(QStringLiteral("SB99"), QStringLiteral("导出")), &QToolButton::clicked, this,
            &TFxsfx1::exportGrid);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));

    // Cost visibility is set into the columns here and checked again in showSums, which also
    // toggles the cbje and maoli fields.
    const bool cost = showsCost();
    auto col = [](const char *field, const char *title, bool visible = true) {
        GridColumn c{QString::fromLatin1(field), QString::fromUtf8(title)};
        c.visible = visible;
        return c;
    };
    grid()->setColumns({col("rq", "日期"), col("txm", "编码"), col("ppgg", "消费项目"), col("dw", "单位"),
                        col("sl", "数量"), col("jg", "单价"), col("je", "金额"), col("cbje", "成本额", cost),
                        col("maoli", "毛利润", cost), col("hybm", "会员卡号"), col("hymc", "会员姓名"),
                        col("jsr", "业务员"), col("bz", "备注"), col("dh", "单号"), col("lb", "类别")});
    // A row turns red when its sl is not greater than a default-constructed Money, so zero
    // quantities are marked as well as returns.
    grid()->setRowStyle(RowStyles::redWhen([](const Dataset &ds, int row) {
        return !(ds.valueAt(row, ds.columnIndex(QStringLiteral("sl"))).toMoney() > Money());
    }));

    // There are eight panels, with widths given for the first seven: panel 0 labels the totals, 2
    // and 4 hold quantity and amount, 5 and 6 hold cost and profit, and 7 holds a note.
    setPanels(8, {60, 20, 100, 20, 100, 100, 100});
    setPanelText(0, QStringLiteral("总计"));
    setPanelText(7, QStringLiteral("默认当天数据"));
    // After a posting or an un-audit the totals follow the rows.
    setRecount([this] { showSums(); });
    // Today's date, as yyyy-MM-dd, selects the first lines; fitColumns runs after the rows are
    // loaded.
    showLines(SalesQueries::linesOf(Clock::today().toString(QStringLiteral("yyyy-MM-dd"))));
    grid()->fitColumns();
}

bool TFxsfx1::showsCost()
{
    return Session::current().isAdministrator();
}

void TFxsfx1::showLines(const SalesQueries::LineFilter &f)
{
    showStatement(SalesQueries::lineSums(f), SalesQueries::lineRows(f));
}

void TFxsfx1::showStatement(const SalesQueries::Statement &sums, const SalesQueries::Statement &rows)
{
    // The statement is kept so that a later recount reruns the same sums instead of summing the
    // grid rows.
    m_sums = sums;
    SalesView::show(*dataset(), rows);
    showSums();
}

void TFxsfx1::showSums()
{
    // The sums come back in the order of the four names, so s[0] to s[3] are quantity, amount,
    // cost and profit.
    const QList<Money> s = SalesView::sums(
        m_sums, {QStringLiteral("zsl"), QStringLiteral("zje"), QStringLiteral("zcb"), QStringLiteral("zml")});
    setPanelMoney(2, s[0]);
    setPanelMoney(4, s[1]);
    const bool cost = showsCost();
    if (cost) {
        setPanelMoney(5, s[2]);
        setPanelMoney(6, s[3]);
    } else {
        // Panels 5 and 6 are emptied so that no cost or profit figure from an earlier display
        // stays visible.
        setPanelText(5, QString());
        setPanelText(6, QString());
    }
    grid()->setFieldVisible(QStringLiteral("cbje"), cost);
    grid()->setFieldVisible(QStringLiteral("maoli"), cost);
}

void TFxsfx1::query()
{
    TFcxxs1 d(this);
    Modal::exec(d);
}

void TFxsfx1::print()
{
    if (!requirePrintable())
        return;
    // Only the quantity and amount panel texts go to the report, already formatted.
    ReportForms::preview(ReportForms::Caller::TFxsfx1, *dataset(), {panelText(2), panelText(4)}, this);
}

void TFxsfx1::exportGrid()
{
    GridExport::exportList(*this);
}
