/*
 * Employee commission window: a toolbar with the employee text, an optional date range and four
 * buttons sits above a four-column grid on the shared AQxstj2 query. statistics builds a
 * commission request from the toolbar, loads the rows and puts the three commission totals into
 * panels 2 to 4. print and export work on that result and refuse while the query is closed. Enter
 * moves focus along the toolbar through an enterNext property that eventFilter reads.
 */
#include "Uxstj2.h"

#include "Usalesview.h"
#include "db/datamodule.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "sales/salesqueries.h"
#include "widgets/daterange.h"
#include "widgets/look.h"
#include "widgets/msg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFxstj2::TFxstj2(QWidget *parent) : ListWindow(&DM1->AQxstj2, parent)
{
    setObjectName(QStringLiteral("TFxstj2"));
    setWindowTitle(QStringLiteral("员工提成表"));

    addToolbarWidget(new QLabel(QStringLiteral("员　　工"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(140);
    addToolbarWidget(Edit1);
    range = new DateRange(this);
    range->checkBox()->setText(QStringLiteral("日期范围"));
    addToolbarWidget(range);
    // The pointers are filled in order, so the object names come out as BB1 to BB4, matching the
    // members.
    const std::pair<QPushButton **, const char *> made[] = {
        {&BB1, "统计"}, {&BB2, "打印"}, {&BB3, "导出"}, {&BB4, "关闭"}};
    int n = 1;
    for (const auto &[button, caption] : made) {
        *button = new QPushButton(QString::fromUtf8(caption), this);
        (*button)->setObjectName(QStringLiteral("BB%1").arg(n++));
        (*button)->setAutoDefault(false);
        addToolbarWidget(*button);
    }
    connect(BB1, &QPushButton::clicked, this, &TFxstj2::statistics);
    connect(BB2, &QPushButton::clicked, this, &TFxstj2::print);
    connect(BB3, &QPushButton::clicked, this, &TFxstj2::exportGrid);
    // BB4 closes the window directly rather than going through a slot of this class.
    connect(BB4, &QPushButton::clicked, this, &ListWindow::closeWindow);
    // Enter moves from the employee text to the box and the dates.
    const QList<QWidget *> chain{Edit1, range->checkBox(), range->fromEdit(), range->toEdit(), BB1};
    // Every widget but the last gets the filter and a pointer to its successor; BB1 gets neither,
    // so its Enter is not taken over here.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QWidget *next = chain[i + 1];
        chain[i]->installEventFilter(this);
        chain[i]->setProperty("enterNext", QVariant::fromValue(static_cast<QObject *>(next)));
    }

    auto col = [](const char *field, const char *title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title)};
    };
    grid()->setColumns({col("yuangong", "员工"), col("sltc", "销售提成额"), col("jetc", "金额提成额"),
                        col("ztc", "总提成额")});
    grid()->setRowStyle(RowStyles::redWhen(
        [](const Dataset &ds, int row) { return RowStyles::anyNegative(ds, row, {QStringLiteral("ztc")}); }));
    setPanels(5, {60, 20, 110, 110});
    setPanelText(0, QStringLiteral("总计"));
    // The totals read 0.00 until the first statistics run.
    for (int p = 2; p <= 4; ++p)
        setPanelText(p, QStringLiteral("0.00"));
    Edit1->setFocus();
}

bool TFxstj2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A watched widget without an enterNext property falls through to the base filter.
            if (auto *next = qobject_cast<QWidget *>(watched->property("enterNext").value<QObject *>())) {
                next->setFocus();
                return true;
            }
        }
    }
    return ListWindow::eventFilter(watched, event);
}

void TFxstj2::statistics()
{
    SalesQueries::Commission c;
    c.jsr = Edit1->text();
    // With the range unchecked, c.dates keeps its default and only the employee text filters.
    if (range->isChecked()) {
        range->fromCalendarClosed();
        c.dates = {range->fromText(), range->toText()};
    }
    // On a failed read, the three totals are emptied rather than left from a previous result.
    if (!SalesView::show(*dataset(), SalesQueries::commission(c))) {
        for (int i = 0; i < 3; ++i)
            setPanelText(2 + i, QString());
        Look::reportReadFailure(this, *dataset());
        return;
    }
    // The totals come from the loaded rows in the order sltc, jetc, ztc, matching panels 2, 3 and
    // 4.
    const QList<Money> t =
        SalesView::totals(*dataset(), {QStringLiteral("sltc"), QStringLiteral("jetc"), QStringLiteral("ztc")});
    for (int i = 0; i < 3; ++i)
        setPanelMoney(2 + i, t[i]);
    Msg::info(this, QStringLiteral("统计完毕！"));
}

bool TFxstj2::requireResult()
{
    if (dataset()->isOpen())
        return true;
    Msg::warn(this, QStringLiteral("数据表未打开，请先统计！"));
    return false;
}

void TFxstj2::print()
{
    if (!requireResult())
        return;
    if (dataset()->isEmpty()) {
        Msg::warn(this, QStringLiteral("没有数据可打印，请先统计！"));
        return;
    }
    // All three panel texts go to the report.
    ReportForms::preview(ReportForms::Caller::TFxstj2, *dataset(), {panelText(2), panelText(3), panelText(4)},
                         this);
}

void TFxstj2::exportGrid()
{
    if (!requireResult())
        return;
    GridExport::exportGrid(this, *grid(), windowTitle());
}
