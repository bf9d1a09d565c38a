/*
 * Condition dialog of the purchase records. runQuery copies the fields into a
 * StockQueries::LineFilter, hands it to the list window's showLines, and closes.
 */
#include "Ucxcg1.h"

#include "Ustocklines.h"
#include "widgets/daterange.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TFcxcg1::TFcxcg1(StockLinesWindow *list) : QueryDialog(list), m_list(list)
{
    setObjectName(QStringLiteral("TFcxcg1"));
    setWindowTitle(QStringLiteral("按条件查询"));
    queryButton()->setText(QStringLiteral("查询"));
    addDateRange();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("进货"), QStringLiteral("退货")});
    addRow(QStringLiteral("类　型"), ComboBox1);
    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("厂　商"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("编　　码"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("商品名称"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("员　　工"));
    for (QLineEdit *e : {Edit4, Edit1, Edit2, Edit3})
        e->setMinimumWidth(220);
}

void TFcxcg1::showEvent(QShowEvent *event)
{
    QueryDialog::showEvent(event);
    // Focus goes to the code field each time the dialog is shown.
    Edit1->setFocus();
}

void TFcxcg1::runQuery()
{
    StockQueries::LineFilter f;
    f.who = Edit4->text();
    f.txm = Edit1->text();
    f.ppgg = Edit2->text();
    f.jsr = Edit3->text();
    // The index is cast directly, so the items 全部, 进货, 退货 must stay in the same order as the Sign
    // enumerators.
    f.sign = StockQueries::LineFilter::Sign(ComboBox1->currentIndex());
    // With the range unchecked, from and to stay empty.
    if (dateRange()->isChecked()) {
        f.from = dateRange()->fromText();
        f.to = dateRange()->toText();
    }
    m_list->showLines(f);
    accept();
}
