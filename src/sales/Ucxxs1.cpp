/*
 * Collects conditions for listing consumption lines. The constructor lays out member, code, goods
 * name, type, date range and employee fields on QueryDialog, and showEvent blanks them on each
 * opening. runQuery packs them into a SalesQueries::LineFilter, passes it to the owning TFxsfx1
 * through showLines, and then accepts.
 */
#include "Ucxxs1.h"

#include "Uxsfx1.h"
#include "widgets/daterange.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TFcxxs1::TFcxxs1(TFxsfx1 *list) : QueryDialog(list), m_list(list)
{
    setObjectName(QStringLiteral("TFcxxs1"));
    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("会　员"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("编　　码"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("商品名称"));
    // The order of the items is significant: runQuery casts the current index straight to
    // LineFilter::Sign, so the item order must follow the order of that enum.
    ComboBox1 = addField(QStringLiteral("类　型"), new QComboBox(this));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("销货"), QStringLiteral("退货")});
    addDateRange();
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("员　　工"));
    for (QLineEdit *e : {Edit4, Edit1, Edit2, Edit3})
        e->setMinimumWidth(220);
}

void TFcxxs1::showEvent(QShowEvent *event)
{
    // The text fields and the type are reset on every show, but the date range is left as it was
    // last time.
    for (QLineEdit *e : {Edit4, Edit1, Edit2, Edit3})
        e->clear();
    ComboBox1->setCurrentIndex(0);
    QueryDialog::showEvent(event);
    Edit1->setFocus();
}

void TFcxxs1::runQuery()
{
    SalesQueries::LineFilter f;
    f.hybm = Edit4->text();
    f.txm = Edit1->text();
    f.ppgg = Edit2->text();
    f.jsr = Edit3->text();
    // Index 0 is the first item and casts to the first Sign value, index 1 to the second, and so
    // on.
    f.sign = SalesQueries::LineFilter::Sign(ComboBox1->currentIndex());
    if (dateRange()->isChecked()) {
        dateRange()->fromCalendarClosed();
        // When the range is unchecked, f.dates keeps its default value.
        f.dates = {dateRange()->fromText(), dateRange()->toText()};
    }
    // The dialog accepts right after handing the filter over, so it closes whatever the list then
    // shows.
    m_list->showLines(f);
    accept();
}
