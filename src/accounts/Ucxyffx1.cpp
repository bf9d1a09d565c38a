/*
 * A one-field search of debts by counterparty. The mode is the text of label ST1: "ysfx" selects
 * receivables, and any other text, including the initial "yffx", selects payables. The result goes
 * into AQysfx1 or AQyffx1, the same datasets the debt lists show, and then the dialog accepts.
 */
#include "Ucxyffx1.h"

#include "Ufinance.h"
#include "accounts/accountsqueries.h"
#include "db/datamodule.h"
#include "widgets/listquery.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFcxyffx1::TFcxyffx1(QWidget *parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("TFcxyffx1"));
    setWindowTitle(QStringLiteral("按条件查询"));
    queryButton()->setText(QStringLiteral("查询"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("往来单位"));
    Edit1->setMinimumWidth(220);
    ST1 = addMark(QStringLiteral("ST1"), QStringLiteral("yffx"));
}

void TFcxyffx1::setMode(const QString &mode)
{
    ST1->setText(mode);
}

QString TFcxyffx1::mode() const
{
    return ST1->text();
}

void TFcxyffx1::showEvent(QShowEvent *event)
{
    // Only the counterparty is cleared on each showing; the mode label keeps its text.
    Edit1->clear();
    QueryDialog::showEvent(event);
    Edit1->setFocus();
}

void TFcxyffx1::runQuery()
{
    const bool receivables = mode() == u"ysfx";
    const auto s = AccountsQueries::debtSearch(receivables ? Debts::Side::Receivable : Debts::Side::Payable,
                                               Edit1->text());
    ListQuery::run(receivables ? DM1->AQysfx1 : DM1->AQyffx1, s.lines, s.bindings);
    accept();
}
