/*
 * Sets the conditions for the consumption statistics and drives TFxstj1 while they are edited. The
 * grouping radios push their group to the window as soon as they turn on. The date range mirrors
 * its from and to texts into the window's rq1 and rq2 fields whenever the checkbox or either date
 * changes. runQuery gathers everything into SalesQueries::Statistics, copies the dates once more
 * and calls the window's run. The dialog closes with a message only when the run succeeds;
 * otherwise it stays open so the conditions can be retried.
 */
#include "Ucxxstj1.h"

#include "Uxstj1.h"
#include "widgets/daterange.h"
#include "widgets/msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TFcxxstj1::TFcxxstj1(TFxstj1 *window) : QueryDialog(window), m_window(window)
{
    setObjectName(QStringLiteral("TFcxxstj1"));
    setWindowTitle(QStringLiteral("按条件统计"));
    // The shared query button is relabelled as the statistics action, and runQuery still handles
    // its click.
    queryButton()->setText(QStringLiteral("统计"));

    auto *groups = new QWidget(this);
    auto *h = new QHBoxLayout(groups);
    h->setContentsMargins(0, 0, 0, 0);
    RB1 = new QRadioButton(QStringLiteral("不分组统计"), groups);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(QStringLiteral("会员分组统计"), groups);
    RB2->setObjectName(QStringLiteral("RB2"));
    RB3 = new QRadioButton(QStringLiteral("员工分组统计"), groups);
    RB3->setObjectName(QStringLiteral("RB3"));
    for (QRadioButton *b : {RB1, RB2, RB3})
        h->addWidget(b);
    // The radio row goes in with an empty caption, so the three buttons share one row of the form.
    addRow(QString(), groups, false);

    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("会　员"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("编　　码"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("商品名称"));
    ComboBox1 = addField(QStringLiteral("类　型"), new QComboBox(this));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("销货"), QStringLiteral("退货")});
    DateRange *range = addDateRange();
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("员　　工"));
    for (QLineEdit *e : {Edit4, Edit1, Edit2, Edit3})
        e->setMinimumWidth(220);
    // Enter on any radio moves to the code field, and Enter on the type combo jumps back to the
    // member field.
    for (QRadioButton *b : {RB1, RB2, RB3})
        setEnterAction(b, [this] { Edit1->setFocus(); });
    setEnterAction(ComboBox1, [this] { Edit4->setFocus(); });
    // Each radio is paired with the group it selects, and one handler is connected per pair.
    const std::pair<QRadioButton *, TFxstj1::Group> choices[] = {
        {RB1, TFxstj1::Group::None}, {RB2, TFxstj1::Group::Member}, {RB3, TFxstj1::Group::Employee}};
    for (const auto &[button, group] : choices)
        connect(button, &QRadioButton::toggled, this, [this, group](bool on) {
            // Radios that share a parent are exclusive, so checking one also sends toggled(false)
            // to the one that goes off; only the true signal sets the group. For example, picking
            // RB2 after RB1 calls setGroup(Member) exactly once.
            if (on)
                m_window->setGroup(group);
        });
    // These three connections keep the window's date fields matching the range whether the
    // checkbox or either date edit changes.
    connect(range->checkBox(), &QCheckBox::toggled, this, &TFcxxstj1::copyDates);
    connect(range->fromEdit(), &QDateEdit::dateChanged, this, &TFcxxstj1::copyDates);
    connect(range->toEdit(), &QDateEdit::dateChanged, this, &TFcxxstj1::copyDates);
}

void TFcxxstj1::copyDates()
{
    // An unchecked range blanks both window fields; a checked range copies its from and to texts.
    const bool dated = dateRange()->isChecked();
    m_window->rq1->setText(dated ? dateRange()->fromText() : QString());
    m_window->rq2->setText(dated ? dateRange()->toText() : QString());
}

void TFcxxstj1::showEvent(QShowEvent *event)
{
    for (QLineEdit *e : {Edit4, Edit1, Edit2, Edit3})
        e->clear();
    // Unlike the text fields, the range is reset here as well, so each opening starts from the
    // range's defaults.
    dateRange()->reset();
    ComboBox1->setCurrentIndex(0);
    RB1->setChecked(true);
    // setChecked emits toggled only when RB1 was not already checked, so the window's group is set
    // directly to make sure it is None.
    m_window->setGroup(TFxstj1::Group::None);
    QueryDialog::showEvent(event);
    RB1->setFocus();
}

void TFcxxstj1::runQuery()
{
    SalesQueries::Statistics s;
    // RB2 selects Member and RB3 selects Employee; anything else, including no radio checked,
    // gives None.
    s.group = RB2->isChecked() ? TFxstj1::Group::Member
                               : RB3->isChecked() ? TFxstj1::Group::Employee : TFxstj1::Group::None;
    s.hybm = Edit4->text();
    s.txm = Edit1->text();
    s.ppgg = Edit2->text();
    s.jsr = Edit3->text();
    s.sign = SalesQueries::LineFilter::Sign(ComboBox1->currentIndex());
    if (dateRange()->isChecked()) {
        dateRange()->fromCalendarClosed();
        s.dates = {dateRange()->fromText(), dateRange()->toText()};
    }
    // The dates are copied again just before the run, so the window's fields show the range this
    // run used even if no change signal fired.
    copyDates();
    // A failure was reported by the window; the conditions stay to try again.
    if (!m_window->run(s))
        return;
    // The dialog is only reached here when run succeeded, and the message and accept follow in
    // that order.
    Msg::info(this, QStringLiteral("统计完毕！"));
    accept();
}
