#include "Ucxdui1.h"

#include "Umoneykit.h"
#include "db/datamodule.h"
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
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("未审核"), QStringLiteral("已审核")});
    addField(QStringLiteral("审　　核"), ComboBox1);
    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("会　　员"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("编　　码"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("赠品名称"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("员　　工"));
    Edit4->setMinimumWidth(200);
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
    QStringList lines{QStringLiteral("SELECT * FROM duihuan"), QStringLiteral("where hybm like :hybm escape '\\'"),
                      QStringLiteral("and txm like :txm escape '\\'"), QStringLiteral("and ppgg like :ppgg escape '\\'"),
                      QStringLiteral("and jsr like :jsr escape '\\'")};
    Bindings b{{":hybm", containsPattern(Edit4->text())},
               {":txm", containsPattern(Edit1->text())},
               {":ppgg", containsPattern(Edit2->text())},
               {":jsr", containsPattern(Edit3->text())}};
    if (ComboBox1->currentIndex() > 0) {
        lines << QStringLiteral("and shbj = :shbj");
        b.emplace_back(QStringLiteral(":shbj"), ComboBox1->currentText());
    }
    if (dateRange()->isChecked()) {
        lines << QStringLiteral("and rq >= :rq1 and rq <= :rq2");
        b.emplace_back(QStringLiteral(":rq1"), dateRange()->fromText());
        b.emplace_back(QStringLiteral(":rq2"), dateRange()->toText());
    }
    lines << QStringLiteral("order by id");
    ListQuery::run(DM1->AQduihuan1, lines, b);
    accept();
}
