/*
 * Collects conditions for the bill list. The constructor builds number, card, member name,
 * employee, audit and date-range fields, and it sets Enter actions so the keyboard cycles through
 * them. showEvent blanks the fields on each opening. runQuery builds a SalesQueries::BillFilter
 * and passes it to the owning TFxsgl1 through showBills before accepting.
 */
#include "Ucxxsd1.h"

#include "Uxsgl1.h"
#include "widgets/daterange.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TFcxxsd1::TFcxxsd1(TFxsgl1 *list) : QueryDialog(list), m_list(list)
{
    setObjectName(QStringLiteral("TFcxxsd1"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("单　号"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("会员卡号"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("会员姓名"));
    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("员　　工"));
    ComboBox1 = addField(QStringLiteral("审　核"), new QComboBox(this));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("未审核"), QStringLiteral("已审核")});
    addDateRange();
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setMinimumWidth(220);
    // Enter in the last text field presses the query button, so the query runs through the same
    // path as a click.
    setEnterAction(Edit4, [this] { queryButton()->click(); });
    // Enter on the audit combo sends focus back to the number field, which closes the loop.
    setEnterAction(ComboBox1, [this] { Edit1->setFocus(); });
}

void TFcxxsd1::showEvent(QShowEvent *event)
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    ComboBox1->setCurrentIndex(0);
    QueryDialog::showEvent(event);
    Edit1->setFocus();
}

void TFcxxsd1::runQuery()
{
    SalesQueries::BillFilter f;
    f.dh = Edit1->text();
    f.hybm = Edit2->text();
    f.hymc = Edit3->text();
    f.jsr = Edit4->text();
    // Index 0 leaves shbj at its default. Any other item passes its displayed text as the mark, so
    // renaming an item changes the value that is filtered on.
    if (ComboBox1->currentIndex() > 0)
        f.shbj = ComboBox1->currentText();
    if (dateRange()->isChecked()) {
        dateRange()->fromCalendarClosed();
        f.dates = {dateRange()->fromText(), dateRange()->toText()};
    }
    // The filter goes to the list first, and the dialog closes afterwards whatever the list does
    // with it.
    m_list->showBills(f);
    accept();
}
