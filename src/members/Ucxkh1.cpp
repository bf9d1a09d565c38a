/*
 * Query dialog for the member list: card number, name, birthday choice, usable state, phone,
 * address and the card opening dates. conditions() copies the fields into a
 * MemberQueries::MemberFilter. runQuery turns that filter, with today's date, into condition lines
 * and bindings, hands them to TFkh1::query and accepts the dialog. setChain fixes the focus order
 * through every field, including the date range's box and both date edits.
 */
#include "Ucxkh1.h"

#include "Ukh1.h"
#include "core/clock.h"
#include "widgets/daterange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

TFcxkh1::TFcxkh1(QWidget *parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("TFcxkh1"));
    setWindowTitle(QStringLiteral("按条件查询"));
    queryButton()->setText(QStringLiteral("查询"));

    DateRange *range = addDateRange();
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("卡号"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("姓名"));
    ComboBox1 = addField(QStringLiteral("生日"), new QComboBox(this));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Only the index reaches the filter, so the order 全部, 今天, 明天, 后天 is what memberConditions
    // receives as 0 to 3.
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("今天"), QStringLiteral("明天"), QStringLiteral("后天")});
    ComboBox2 = addField(QStringLiteral("状态"), new QComboBox(this));
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // Passed as index as well: 0 all, 1 usable, 2 not usable.
    ComboBox2->addItems({QStringLiteral("全部"), QStringLiteral("可用"), QStringLiteral("不可用")});
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("电话"));
    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("地址"));
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setMinimumWidth(220);

    // The focus starts on the card number; Enter in the address queries.
    setChain({Edit1, Edit2, ComboBox1, ComboBox2, Edit3, Edit4, range->checkBox(), range->fromEdit(),
              range->toEdit()});
    // Enter in the address field, the last text field, presses the query button.
    setEnterAction(Edit4, [this] { queryButton()->click(); });
}

void TFcxkh1::showEvent(QShowEvent *event)
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    // Unlike the top-up dialog, the date box's tick is not kept across showings.
    dateRange()->reset();
    QueryDialog::showEvent(event);
}

TFcxkh1::Conditions TFcxkh1::conditions() const
{
    Conditions c;
    c.bm = Edit1->text();
    c.mc = Edit2->text();
    c.lxdh = Edit3->text();
    c.lxdz = Edit4->text();
    c.birthday = ComboBox1->currentIndex();
    c.state = ComboBox2->currentIndex();
    c.dates = dateRange()->isChecked();
    // The dates are taken as values from the range, not as texts as the top-up and exchange
    // dialogs take them.
    c.from = dateRange()->from();
    c.to = dateRange()->to();
    return c;
}

void TFcxkh1::runQuery()
{
    Bindings bindings;
    // Today is passed in, so the birthday choices are counted from Clock::today. The function
    // fills `bindings` as it builds the lines.
    const QStringList where = MemberQueries::memberConditions(conditions(), Clock::today(), bindings);
    TFkh1::query(where, bindings);
    accept();
}
