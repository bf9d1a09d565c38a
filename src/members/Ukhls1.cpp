/*
 * A window showing the ledger of one member. It owns a Dataset over khls, created in the
 * constructor and parented to the window. open reuses a window: inside an MDI area it asks
 * MdiChildren for the child window, and otherwise it takes a visible top-level TFkhls1 or creates
 * one that deletes itself on close. showMember stores the member's id, card number and name, then
 * runs the query. runQuery loads the lines and refreshes the count and the foot line; showCheck
 * compares the ledger with the member's row through Ledger::check.
 */
#include "Ukhls1.h"

#include "Umoneykit.h"
#include "db/datamodule.h"
#include "members/ledger.h"
#include "members/memberqueries.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "widgets/daterange.h"
#include "widgets/listquery.h"
#include "widgets/mdichildren.h"
#include "widgets/msg.h"

#include <QLabel>
#include <QApplication>
#include <QStatusBar>
#include <QToolButton>

// The base class receives the new dataset, and m_lines reads it back through dataset() once the
// base has been built; setParent then makes the window its owner.
TFkhls1::TFkhls1(QWidget *parent)
    : ListWindow(new Dataset(DM1->ADOC1, QStringLiteral("khls")), parent), m_lines(dataset())
{
    m_lines->setParent(this);
    setObjectName(QStringLiteral("TFkhls1"));
    setWindowTitle(QStringLiteral("会员账户明细"));
    m_range = new DateRange(this);
    m_range->setObjectName(QStringLiteral("DateRange1"));
    addToolbarWidget(m_range);
    connect(addButton(QStringLiteral("SB77"), QStringLiteral("查询")), &QToolButton::clicked, this,
            &TFkhls1::runQuery);
    connect(addButton(QStringLiteral("SB88"), QStringLiteral("打印")), &QToolButton::clicked, this,
            &TFkhls1::printRows);
    connect(addButton(QStringLiteral("SB99"), QStringLiteral("导出")), &QToolButton::clicked, this,
            &TFkhls1::exportGrid);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));

    const auto col = [](const char *field, const char *title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title)};
    };
    QList<GridColumn> cols{col("sj", "时间"),     col("lx", "类型"),      col("dh", "单号"),
                           col("bdye", "余额变动"), col("ye", "卡内余额"),   col("bdzjf", "积分变动"),
                           col("zjf", "总积分"),   col("bdzxf", "消费变动"), col("zxf", "总消费"),
                           col("czy", "操作员")};
    cols[4].background = RowStyles::Balance;
    grid()->setColumns(cols);
    // A line is red when any of its three changes (balance, points, consumption) is negative.
    grid()->setRowStyle(RowStyles::redWhen([](const Dataset &ds, int row) {
        return RowStyles::anyNegative(ds, row, {QStringLiteral("bdye"), QStringLiteral("bdzjf"), QStringLiteral("bdzxf")});
    }));
    setPanels(2, {80});
    setCountPanel(0, QStringLiteral("行数："));
    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("check"));
    statusBar()->addWidget(m_check, 1);
    // The check compares the ledger with the member's row.
    setSourceTables({QStringLiteral("khls"), QStringLiteral("kh")});
    setRecount([this] { showCheck(); });
}

TFkhls1 *TFkhls1::open(QWidget *from, qint64 id, const QString &bm, const QString &mc)
{
    // One window: opened again for another member, it shows that one.
    TFkhls1 *w = nullptr;
    // Inside an MDI area, activateOrCreate supplies the window and uses the lambda to build one
    // when needed.
    if (QMdiArea *area = MdiChildren::areaOf(from)) {
        w = MdiChildren::activateOrCreate<TFkhls1>(area, [] { return new TFkhls1; });
    } else {
        // Hidden windows are skipped, and of several visible ones the last in the list is used.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *open = qobject_cast<TFkhls1 *>(top); open && open->isVisible())
                w = open;
        if (!w) {
            w = new TFkhls1;
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
        }
        w->raise();
    }
    // Whichever window was found or made is pointed at this member, replacing what it showed.
    w->showMember(id, bm, mc);
    return w;
}

void TFkhls1::showMember(qint64 id, const QString &bm, const QString &mc)
{
    m_id = id;
    m_bm = bm;
    m_mc = mc;
    setWindowTitle(QStringLiteral("会员账户明细 - %1 %2").arg(bm, mc));
    runQuery();
    grid()->fitColumns();
}

void TFkhls1::runQuery()
{
    // A day runs up to the next one.
    const auto s = m_range->isChecked()
                       ? MemberQueries::ledgerOf(m_id, m_range->fromText(), ListQuery::dateText(m_range->to().addDays(1)))
                       : MemberQueries::ledgerOf(m_id);
    ListQuery::run(*m_lines, s.lines, s.bindings);
    showCount();
    showCheck();
}

void TFkhls1::showCheck()
{
    const Ledger::CheckResult r = Ledger::check(DM1->ADOC1, m_id);
    QString text;
    // The line is red except in the one case where the check succeeded with no mismatch.
    bool bad = true;
    if (!r.ok) {
        text = QStringLiteral("无法核对：") + r.error;
    } else if (r.mismatches.empty()) {
        text = QStringLiteral("核对无误：流水与会员的余额、积分、总消费一致");
        bad = false;
    } else {
        // Only the first mismatch is reported, as the member row minus the ledger for the balance,
        // the points and the total consumption.
        const Ledger::Mismatch &m = r.mismatches.front();
        const Ledger::Values d = m.difference();
        text = QStringLiteral("核对不符：会员资料比流水多 余额 %1，积分 %2，总消费 %3")
                   .arg(d.ye.toShort(), d.zjf.toShort(), d.zxf.toShort());
        // When the stored values equal the summed changes but differ from the values after the
        // last line, the text shows those last-line values instead.
        if (m.stored != m.last && m.stored == m.summed)
            text = QStringLiteral("核对不符：最后一行流水之后的值与会员资料不同（余额 %1，积分 %2，总消费 %3）")
                       .arg(m.last.ye.toShort(), m.last.zjf.toShort(), m.last.zxf.toShort());
    }
    m_check->setText(text);
    m_check->setStyleSheet(bad ? QStringLiteral("color: red;") : QString());
}

void TFkhls1::printRows()
{
    if (!requirePrintable())
        return;
    ReportForms::Request r = ReportForms::request(ReportForms::Caller::TFkhls1);
    // The report heading names the member by card number and name.
    r.headingSuffix = QStringLiteral("会员账户明细（%1 %2）").arg(m_bm, m_mc);
    ReportForms::preview(r, *m_lines, this);
}

void TFkhls1::exportGrid()
{
    GridExport::exportList(*this);
}
