/*
 * Builds the supplier query dialog with four text fields and clears them each time it is shown. On
 * query, it points the shared supplier dataset DM1->AQghs1 at the statement built by
 * RecordsQueries::supplierSearch from the four texts, reopens it and closes the dialog with
 * accept.
 */
#include "Ucxghs1.h"

#include "db/datamodule.h"
#include "records/recordsqueries.h"

#include <QLineEdit>
#include <QPushButton>

TFcxghs1::TFcxghs1(QWidget *parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("TFcxghs1"));
    setWindowTitle(QStringLiteral("按条件查询"));
    queryButton()->setText(QStringLiteral("查询"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("　　名称"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("　联系人"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("联系方式"));
    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("联系地址"));
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setMinimumWidth(220);
}

void TFcxghs1::showEvent(QShowEvent *event)
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    QueryDialog::showEvent(event);
}

void TFcxghs1::runQuery()
{
    Dataset &q = DM1->AQghs1;
    // freeze and thaw bracket the close, the new statement and the open, in that order.
    q.freeze();
    q.close();
    // The four texts go in as typed, in the order name, contact, telephone, address.
    const auto s = RecordsQueries::supplierSearch({Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text()});
    q.setStatement(s.lines, s.bindings);
    q.open();
    q.thaw();
    accept();
}
