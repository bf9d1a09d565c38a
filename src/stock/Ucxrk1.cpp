/*
 * Condition dialog for a stock lines window that filters by audit state and reason. runQuery
 * copies the fields into a StockQueries::LineFilter, hands it to the list's showLines, and closes
 * the dialog.
 */
#include "Ucxrk1.h"

#include "Ustocklines.h"
#include "widgets/daterange.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TFcxrk1::TFcxrk1(StockLinesWindow *list) : QueryDialog(list), m_list(list)
{
    setObjectName(QStringLiteral("TFcxrk1"));
    setWindowTitle(QStringLiteral("按条件查询"));
    queryButton()->setText(QStringLiteral("查询"));
    addDateRange();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("已审核"), QStringLiteral("未审核")});
    addRow(QStringLiteral("审　核"), ComboBox1);
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("编　　码"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("商品名称"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("员　　工"));
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    // Pressing Enter in the reason field runs the query directly.
    addRow(QStringLiteral("原　因"), Edit4, false);
    setEnterAction(Edit4, [this] { runQuery(); });
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setMinimumWidth(220);
}

void TFcxrk1::showEvent(QShowEvent *event)
{
    QueryDialog::showEvent(event);
    Edit1->setFocus();
}

void TFcxrk1::runQuery()
{
    StockQueries::LineFilter f;
    // The reason text is put into the filter's who field.
    f.who = Edit4->text();
    f.txm = Edit1->text();
    f.ppgg = Edit2->text();
    f.jsr = Edit3->text();
    // Item 0 "全部" leaves shbj empty, which sets no audit condition. The other items' own text is
    // used as the shbj value.
    if (ComboBox1->currentIndex() > 0)
        f.shbj = ComboBox1->currentText();
    // With the range unchecked, from and to stay empty.
    if (dateRange()->isChecked()) {
        f.from = dateRange()->fromText();
        f.to = dateRange()->toText();
    }
    m_list->showLines(f);
    accept();
}
