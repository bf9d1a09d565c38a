/*
 * Shows the gift list over DM1->AQzp1 and keeps the one open list reachable through instance().
 * While the list exists, a wheel turn over any grid becomes an Up or Down key press. query loads
 * the gift sums into status panels 2 and 4, then loads the gift rows into the same dataset.
 * showTotals recomputes those panels from the loaded rows, and the record and import dialogs call
 * back into these to refresh the list. Rows whose quantity is not above zero, or cannot be read,
 * are drawn red.
 */
#include "Uzp1.h"

#include "Ucxzp1.h"
#include "Utjzp1.h"
#include "db/datamodule.h"
#include "records/recordsqueries.h"
#include "reports/Udr1.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QWheelEvent>

namespace {
// QPointer turns null when the window is destroyed, so instance() gives nullptr afterwards.
QPointer<TFzp1> openList;
}

TFzp1::TFzp1(QWidget *parent) : ListWindow(&DM1->AQzp1, parent)
{
    // Set before query() below, so the first query already finds this list and fills its sum
    // panels.
    openList = this;
    setObjectName(QStringLiteral("TFzp1"));
    setWindowTitle(QStringLiteral("赠品资料"));

    struct Button
    {
        const char *name;
        const char *caption;
        void (TFzp1::*slot)();
    };
    const Button buttons[] = {
        {"SB33", "导入", &TFzp1::importGifts}, {"SB44", "新增", &TFzp1::addGift},
        {"SB55", "修改", &TFzp1::editGift},    {"SB66", "删除", &TFzp1::deleteGift},
        {"SB77", "查询", &TFzp1::queryGifts},  {"SB88", "打印", &TFzp1::printGifts},
        {"SB99", "导出", &TFzp1::exportGrid},
    };
    // Each table entry connects one toolbar button to its member function.
    for (const Button &b : buttons)
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                b.slot);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    addRedLegend(QStringLiteral("数量＜＝0：不正常库存"));
    connect(addPopupAction(QStringLiteral("N2"), QStringLiteral("删除")), &QAction::triggered, this,
            &TFzp1::deleteGift);
    // A double click goes through the SB55 button, so it follows the same path as 修改.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { button(QStringLiteral("SB55"))->click(); });

    const QColor cyan = RowStyles::Balance;
    grid()->setColumns({
        {QStringLiteral("txm"), QStringLiteral("编码")},
        {QStringLiteral("ppgg"), QStringLiteral("赠品名称")},
        {QStringLiteral("dw"), QStringLiteral("单位")},
        {QStringLiteral("sl"), QStringLiteral("库存数量"), {}, true, cyan},
        {QStringLiteral("jg"), QStringLiteral("库存单价")},
        {QStringLiteral("je"), QStringLiteral("库存金额"), {}, true, cyan},
        {QStringLiteral("jfjs"), QStringLiteral("所需积分")},
    });
    grid()->setRowStyle(RowStyles::redWhen([](const Dataset &ds, int row) {
        const Money sl = ds.valueAt(row, ds.columnIndex(QStringLiteral("sl"))).toMoney();
        // An invalid sl counts as well as zero and negative ones; for example, sl 0 and sl -2 are
        // red and sl 1 is not.
        return !sl.isValid() || sl <= Money();
    }));
    // Seven panels: 0 holds "总计", 2 and 4 the quantity and value sums, and 6 the hint text.
    setPanels(7, {60, 20, 100, 20, 100, 20});
    setRecount([this] { showTotals(); });
    setPanelText(0, QStringLiteral("总计"));
    setPanelText(6, QStringLiteral("默认显示全部库存"));

    query();
    // Installed on the application, the filter sees events of every widget; the destructor removes
    // it.
    qApp->installEventFilter(this);
}

TFzp1::~TFzp1()
{
    // qApp may already be gone when the list is destroyed at shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

TFzp1 *TFzp1::instance()
{
    return openList.data();
}

bool TFzp1::query(const QStringList &conditions, const Bindings &bindings)
{
    Dataset &q = DM1->AQzp1;
    q.freeze();
    q.close();
    const auto sums = RecordsQueries::giftSums(conditions, bindings);
    q.setStatement(sums.lines, sums.bindings, sums.numberColumns);
    bool ok = q.open();
    if (TFzp1 *list = instance()) {
        // A failed or empty sums query shows an invalid amount instead of a number.
        list->setPanelMoney(2, ok && !q.isEmpty() ? q.money(QStringLiteral("sl")) : Money::invalid());
        list->setPanelMoney(4, ok && !q.isEmpty() ? q.money(QStringLiteral("je")) : Money::invalid());
    }

    // The same dataset then takes the rows; the sums row is not kept.
    q.close();
    const auto rows = RecordsQueries::giftRows(conditions, bindings);
    q.setStatement(rows.lines, rows.bindings);
    // open() is evaluated first, so the rows load even after the sums failed; the result is true
    // only when both opened.
    ok = q.open() && ok;
    q.thaw();
    return ok;
}

void TFzp1::showTotals()
{
    Dataset *q = dataset();
    Money sl, je;
    // Without an open dataset, both panels get default-constructed Money values.
    if (q && q->isOpen()) {
        const int csl = q->columnIndex(QStringLiteral("sl"));
        const int cje = q->columnIndex(QStringLiteral("je"));
        // For example, rows with sl 2 and 3 and je 10 and 15 give 5 and 25.
        for (int row = 0; row < q->recordCount(); ++row) {
            sl += q->valueAt(row, csl).toMoney();
            je += q->valueAt(row, cje).toMoney();
        }
    }
    setPanelMoney(2, sl);
    setPanelMoney(4, je);
}

void TFzp1::importGifts()
{
    if (!requireOpen())
        return;
    // After an import the list is queried with no conditions, so any search in force is dropped.
    TFdr1::run(this, QStringLiteral("zp"), [] { query(); });
}

void TFzp1::addGift()
{
    TFtjzp1::runAdd(this);
}

void TFzp1::editGift()
{
    if (!requireRows())
        return;
    TFtjzp1::runEdit(this);
}

void TFzp1::deleteGift()
{
    deleteCurrent(QStringLiteral("确定要删除此赠品么？"));
}

void TFzp1::queryGifts()
{
    TFcxzp1 d(this);
    Modal::exec(d);
}

void TFzp1::printGifts()
{
    if (!requirePrintable())
        return;
    // The report gets the quantity total from panel 2 as its extra value.
    ReportForms::preview(ReportForms::Caller::TFzp1, *dataset(), {panelText(2)}, this);
}

void TFzp1::exportGrid()
{
    GridExport::exportList(*this);
}

bool TFzp1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *w = qobject_cast<QWidget *>(watched);
        DataGrid *g = qobject_cast<DataGrid *>(w);
        // A wheel over a grid arrives at its viewport, so the parent is tried as well.
        if (!g && w)
            g = qobject_cast<DataGrid *>(w->parentWidget()); // the grid's viewport
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        // A purely horizontal wheel has dy 0 and goes on to ListWindow; a turn down (negative dy)
        // becomes Key_Down.
        if (g && dy != 0) {
            QKeyEvent key(QEvent::KeyPress, dy < 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
            QCoreApplication::sendEvent(g, &key);
            // The wheel event is consumed, so the grid does not also scroll.
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}
