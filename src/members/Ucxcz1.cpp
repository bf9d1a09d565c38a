#include "Ucxcz1.h"

#include "Umoneykit.h"
#include "db/datamodule.h"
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
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("充款"), QStringLiteral("提款")});
    addField(QStringLiteral("类　　型"), ComboBox1);
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("会员卡号"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("会员姓名"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("员　　工"));
    Edit1->setMinimumWidth(200);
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
    QStringList lines{QStringLiteral("SELECT * FROM czfx"), QStringLiteral("where hybm like :hybm escape '\\'"),
                      QStringLiteral("and hymc like :hymc escape '\\'"),
                      QStringLiteral("and jsr like :jsr escape '\\'")};
    Bindings b{{":hybm", containsPattern(Edit1->text())},
               {":hymc", containsPattern(Edit2->text())},
               {":jsr", containsPattern(Edit3->text())}};
    if (ComboBox1->currentIndex() == 1)
        lines << QStringLiteral("and je > 0");
    else if (ComboBox1->currentIndex() == 2)
        lines << QStringLiteral("and je < 0");
    if (dateRange()->isChecked()) {
        lines << QStringLiteral("and rq >= :rq1 and rq <= :rq2");
        b.emplace_back(QStringLiteral(":rq1"), dateRange()->fromText());
        b.emplace_back(QStringLiteral(":rq2"), dateRange()->toText());
    }
    lines << QStringLiteral("order by id");
    ListQuery::run(DM1->AQczfx1, lines, b);
    accept();
}
