/*
 * Dialog for picking a held, unaudited sales bill: its grid sits on the shared DM1->AQxsz1 query,
 * which runQuery refills from the card number, the name and an optional date range. Each time the
 * dialog is shown, it resets the range to the last month up to today, unchecks the date box and
 * queries. choose takes the current row's bill back into the Bill passed in, stores the row's
 * header as m_taken and accepts; on refusal it reports and queries again. Because TFxsgl1 uses the
 * same AQxsz1, a query here replaces the rows that list was showing.
 */
#include "Uxzxs1.h"


#include "core/clock.h"
#include "db/datamodule.h"
#include "sales/salesqueries.h"
#include "widgets/datagrid.h"
#include "widgets/msg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFxzxs1::TFxzxs1(QWidget *parent, Bill &bill) : QDialog(parent), m_bill(bill)
{
    setObjectName(QStringLiteral("TFxzxs1"));
    setWindowTitle(QStringLiteral("选择挂单（未审销售单）"));
    resize(760, 420);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&DM1->AQxsz1);
    DBGrid1->setColumns({{QStringLiteral("shbj"), QStringLiteral("审核")},
                         {QStringLiteral("dh"), QStringLiteral("单号")},
                         {QStringLiteral("rq"), QStringLiteral("销售日期")},
                         {QStringLiteral("hybm"), QStringLiteral("会员卡号")},
                         {QStringLiteral("hymc"), QStringLiteral("会员姓名")},
                         {QStringLiteral("hjsl"), QStringLiteral("销售数量")},
                         {QStringLiteral("hjje"), QStringLiteral("销售金额")},
                         {QStringLiteral("bcjf"), QStringLiteral("本次积分")},
                         {QStringLiteral("jsr"), QStringLiteral("业务员")}});

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("会员卡号"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setPlaceholderText(QStringLiteral("会员姓名"));
    CheckBox1 = new QCheckBox(QStringLiteral("日期"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    // Both pickers show yyyy-MM-dd, the same form the query is given.
    for (QDateEdit *d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    cha = new QPushButton(QStringLiteral("查询"), this);
    cha->setObjectName(QStringLiteral("cha"));
    xuan = new QPushButton(QStringLiteral("选择"), this);
    xuan->setObjectName(QStringLiteral("xuan"));
    guan = new QPushButton(QStringLiteral("关闭"), this);
    guan->setObjectName(QStringLiteral("guan"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("会员"), this));
    bar->addWidget(Edit1);
    bar->addWidget(Edit2);
    bar->addWidget(CheckBox1);
    bar->addWidget(DateTimePicker1);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(DateTimePicker2);
    bar->addStretch(1);
    // autoDefault is off so that Enter in the edits reaches eventFilter instead of pressing a
    // button.
    for (QPushButton *b : {cha, xuan, guan}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    auto *root = new QVBoxLayout(this);
    root->addWidget(DBGrid1, 1);
    root->addLayout(bar);

    connect(cha, &QPushButton::clicked, this, &TFxzxs1::runQuery);
    connect(xuan, &QPushButton::clicked, this, &TFxzxs1::choose);
    connect(guan, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &TFxzxs1::choose);
    connect(DBGrid1, &DataGrid::enterPressed, this, &TFxzxs1::choose);
    // The range stays valid.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this](const QDate &from) {
        // Moving the start past the end drags the end along: a start moved to the 10th while the
        // end is the 8th sets the end to the 10th.
        if (from > DateTimePicker2->date())
            DateTimePicker2->setDate(from);
    });
    // This is the mirror case: an end set before the start pulls the start back to it.
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this](const QDate &to) {
        if (to < DateTimePicker1->date())
            DateTimePicker1->setDate(to);
    });
    // Enter in these five widgets is handled by eventFilter; the grid handles its own through
    // enterPressed.
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2),
                       static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(DateTimePicker1),
                       static_cast<QWidget *>(DateTimePicker2)})
        w->installEventFilter(this);
}

void TFxzxs1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every show resets the filter, so an earlier search is not kept from one opening to the next.
    const QDate today = Clock::today();
    DateTimePicker2->setDate(today);
    DateTimePicker1->setDate(today.addMonths(-1));
    CheckBox1->setChecked(false);
    // The first query runs with the date box unchecked, so the date values are passed but marked
    // as not applying.
    runQuery();
}

bool TFxzxs1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the name field runs the query, and in the other watched widgets it moves
            // focus on; the key is consumed in both cases.
            if (watched == Edit2)
                runQuery();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFxzxs1::runQuery()
{
    Dataset &q = DM1->AQxsz1;
    // The boolean tells heldBills whether the dates apply; the dates are always passed, formatted
    // as yyyy-MM-dd.
    const auto s = SalesQueries::heldBills({Edit1->text(), Edit2->text(), CheckBox1->isChecked(),
                                            DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")),
                                            DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"))});
    q.setStatement(s.lines, s.bindings);
    // On failure the error is shown, and focus still goes to the grid.
    if (!q.open())
        Msg::error(this, QStringLiteral("查询失败：") + q.lastError());
    DBGrid1->setFocus();
}

bool TFxzxs1::choose()
{
    Dataset &q = DM1->AQxsz1;
    // A closed query, an empty one, or one with no current row leaves nothing to take back.
    if (!q.isOpen() || q.isEmpty() || q.current() < 0) {
        Msg::warn(this, QStringLiteral("没有单据可选择！"));
        return false;
    }
    // The row's values are copied before takeBack, so m_taken does not depend on the shared query
    // afterwards.
    const HeldBill held{q.text(QStringLiteral("dh")),    q.text(QStringLiteral("rq")),
                        q.text(QStringLiteral("jsr")),   q.text(QStringLiteral("hybm")),
                        q.text(QStringLiteral("bz")),    q.money(QStringLiteral("bcjf")),
                        q.money(QStringLiteral("hjsl")), q.money(QStringLiteral("hjje"))};
    // Bill decides whether the bill can be taken; Failed gets an error box, and any other refusal
    // is shown as a warning.
    const Bill::Result r = m_bill.takeBack(held.dh);
    if (!r.ok()) {
        if (r.status == Bill::Status::Failed)
            Msg::error(this, QStringLiteral("取单失败：") + r.error);
        else
            Msg::warn(this, r.error);
        // After a refusal the list is read again and the dialog stays open.
        runQuery();
        return false;
    }
    m_taken = held;
    accept();
    return true;
}
