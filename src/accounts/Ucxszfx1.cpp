/*
 * A conditional search of other income and expenses. showEvent resets every field on each showing.
 * runQuery builds the income search from the fields, runs it into DM1->AQszfx1 and accepts the
 * dialog.
 */
#include "Ucxszfx1.h"

#include "Ufinance.h"
#include "accounts/accountsqueries.h"
#include "db/datamodule.h"
#include "widgets/daterange.h"
#include "widgets/listquery.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TFcxszfx1::TFcxszfx1(QWidget *parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("TFcxszfx1"));
    setWindowTitle(QStringLiteral("按条件查询"));
    queryButton()->setText(QStringLiteral("查询"));
    addDateRange();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Index 0 means no filter: runQuery passes an empty kind for it, and otherwise the item's
    // text.
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("收入"), QStringLiteral("支出")});
    addField(QStringLiteral("类　别"), ComboBox1);
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("收支项目"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("员　　工"));
    Edit1->setMinimumWidth(220);
    setEnterAction(ComboBox1, [this] { Edit1->setFocus(); });
}

void TFcxszfx1::showEvent(QShowEvent *event)
{
    Edit1->clear();
    Edit2->clear();
    ComboBox1->setCurrentIndex(0);
    dateRange()->reset();
    QueryDialog::showEvent(event);
    Edit1->setFocus();
}

void TFcxszfx1::runQuery()
{
    // The field order is item, handler, kind, whether the date range is on, and its two ends.
    const auto s = AccountsQueries::incomeSearch(
        {Edit1->text(), Edit2->text(), ComboBox1->currentIndex() > 0 ? ComboBox1->currentText() : QString(),
         dateRange()->isChecked(), dateRange()->fromText(), dateRange()->toText()});
    ListQuery::run(DM1->AQszfx1, s.lines, s.bindings);
    accept();
}
