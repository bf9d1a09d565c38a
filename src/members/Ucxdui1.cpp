/*
 * Query dialog for the exchange list: audit state, member, gift code, gift name, employee and a
 * date range. showEvent clears every field and resets the date range without restoring its tick,
 * unlike the top-up dialog. runQuery builds a search with MemberQueries::exchangeSearch, runs it
 * on DM1->AQduihuan1 and accepts the dialog.
 */
#include "Ucxdui1.h"

#include "Umoneykit.h"
#include "db/datamodule.h"
#include "members/memberqueries.h"
#include "widgets/daterange.h"
#include "widgets/listquery.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TFcxdui1::TFcxdui1(QWidget *parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("TFcxdui1"));
    setWindowTitle(QStringLiteral("按条件查询"));
    queryButton()->setText(QStringLiteral("查询"));
    addDateRange();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The chosen item's text is passed as the audit state; 全部 at index 0 passes an empty string.
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("未审核"), QStringLiteral("已审核")});
    addField(QStringLiteral("审　　核"), ComboBox1);
    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("会　　员"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("编　　码"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("赠品名称"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("员　　工"));
    Edit4->setMinimumWidth(200);
    // Enter in the audit box moves to the member field, Edit4, which comes first among the line
    // edits.
    setEnterAction(ComboBox1, [this] { Edit4->setFocus(); });
}

void TFcxdui1::showEvent(QShowEvent *event)
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    ComboBox1->setCurrentIndex(0);
    dateRange()->reset();
    QueryDialog::showEvent(event);
    Edit1->setFocus();
}

void TFcxdui1::runQuery()
{
    // The order is member, code, gift name, employee, audit text, tick, from and to, to match the
    // filter's fields.
    const auto s = MemberQueries::exchangeSearch(
        {Edit4->text(), Edit1->text(), Edit2->text(), Edit3->text(),
         ComboBox1->currentIndex() > 0 ? ComboBox1->currentText() : QString(), dateRange()->isChecked(),
         dateRange()->fromText(), dateRange()->toText()});
    ListQuery::run(DM1->AQduihuan1, s.lines, s.bindings);
    accept();
}
