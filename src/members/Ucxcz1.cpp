/*
 * Query dialog for the top-up list: a kind box, card number, member name and employee fields, plus
 * the base dialog's date range. showEvent clears the fields on every showing but keeps the date
 * box's tick. runQuery builds a search with MemberQueries::topUpSearch, runs it on DM1->AQczfx1
 * and accepts the dialog.
 */
#include "Ucxcz1.h"

#include "Umoneykit.h"
#include "db/datamodule.h"
#include "members/memberqueries.h"
#include "widgets/daterange.h"
#include "widgets/listquery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TFcxcz1::TFcxcz1(QWidget *parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("TFcxcz1"));
    setWindowTitle(QStringLiteral("按条件查询"));
    queryButton()->setText(QStringLiteral("查询"));
    addDateRange();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // runQuery maps by index, so the items must stay in this order: 0 all, 1 top-ups, 2
    // withdrawals.
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("充款"), QStringLiteral("提款")});
    addField(QStringLiteral("类　　型"), ComboBox1);
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("会员卡号"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("会员姓名"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("员　　工"));
    Edit1->setMinimumWidth(200);
    // Enter in the kind box moves the focus to the card number.
    setEnterAction(ComboBox1, [this] { Edit1->setFocus(); });
}

void TFcxcz1::showEvent(QShowEvent *event)
{
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    ComboBox1->setCurrentIndex(0);
    // The box keeps its tick; the dates start over.
    const bool ticked = dateRange()->isChecked();
    dateRange()->reset();
    dateRange()->checkBox()->setChecked(ticked);
    QueryDialog::showEvent(event);
    Edit1->setFocus();
}

void TFcxcz1::runQuery()
{
    using Kind = MemberQueries::TopUpFilter::Kind;
    const int kind = ComboBox1->currentIndex();
    // The braced values must follow TopUpFilter's member order: card, name, employee, kind, tick,
    // from, to.
    const auto s = MemberQueries::topUpSearch({Edit1->text(), Edit2->text(), Edit3->text(),
                                               kind == 1 ? Kind::TopUps : kind == 2 ? Kind::Withdrawals : Kind::All,
                                               dateRange()->isChecked(), dateRange()->fromText(),
                                               dateRange()->toText()});
    ListQuery::run(DM1->AQczfx1, s.lines, s.bindings);
    // The list window recounts its totals only when the dialog is accepted.
    accept();
}
