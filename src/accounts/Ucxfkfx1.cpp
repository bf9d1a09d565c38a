/*
 * A conditional search of settlements for one debt side, run straight into the list dataset of
 * that side. The mode lives in the text of the mark label st1: runQuery treats "skfx" as
 * receivables and any other text, including the initial "fkfx", as payables. So a caller calls
 * setMode before showing the dialog. showEvent clears every field on each showing, so nothing
 * carries over from one search to the next.
 */
#include "Ucxfkfx1.h"

#include "Ufinance.h"
#include "accounts/accountsqueries.h"
#include "db/datamodule.h"
#include "widgets/daterange.h"
#include "widgets/listquery.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFcxfkfx1::TFcxfkfx1(QWidget *parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("TFcxfkfx1"));
    setWindowTitle(QStringLiteral("按条件查询"));
    queryButton()->setText(QStringLiteral("查询"));
    addDateRange();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Index 0 means no filter: runQuery then passes an empty audit state, and otherwise the item's
    // own text.
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("未审核"), QStringLiteral("已审核")});
    addField(QStringLiteral("审　核"), ComboBox1);
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("往来单位"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("员　　工"));
    Edit1->setMinimumWidth(220);
    st1 = addMark(QStringLiteral("st1"), QStringLiteral("fkfx"));
    // Enter in the audit combo moves on to the counterparty field.
    setEnterAction(ComboBox1, [this] { Edit1->setFocus(); });
}

void TFcxfkfx1::setMode(const QString &mode)
{
    st1->setText(mode);
}

QString TFcxfkfx1::mode() const
{
    return st1->text();
}

void TFcxfkfx1::showEvent(QShowEvent *event)
{
    Edit1->clear();
    Edit2->clear();
    ComboBox1->setCurrentIndex(0);
    dateRange()->reset();
    QueryDialog::showEvent(event);
    Edit1->setFocus();
}

void TFcxfkfx1::runQuery()
{
    const bool receipts = mode() == u"skfx";
    // The search fields go in this order: counterparty, handler, audit state, whether the date
    // range is on, and its two ends.
    const auto s = AccountsQueries::settlementSearch(
        receipts ? Debts::Side::Receivable : Debts::Side::Payable,
        {Edit1->text(), Edit2->text(), ComboBox1->currentIndex() > 0 ? ComboBox1->currentText() : QString(),
         dateRange()->isChecked(), dateRange()->fromText(), dateRange()->toText()});
    ListQuery::run(receipts ? DM1->AQskfx1 : DM1->AQfkfx1, s.lines, s.bindings);
    accept();
}
