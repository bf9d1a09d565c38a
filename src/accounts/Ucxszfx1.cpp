#include "Ucxszfx1.h"

#include "Ufinance.h"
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
    QStringList lines{QStringLiteral("SELECT * FROM szfx"), QStringLiteral("where xm like :xm escape '\\'"),
                      QStringLiteral("and jsr like :jsr escape '\\'")};
    Bindings b{{":xm", containsPattern(Edit1->text())}, {":jsr", containsPattern(Edit2->text())}};
    if (ComboBox1->currentIndex() > 0) {
        lines << QStringLiteral("and lb = :lb");
        b.emplace_back(QStringLiteral(":lb"), ComboBox1->currentText());
    }
    if (dateRange()->isChecked()) {
        lines << QStringLiteral("and rq >= :rq1 and rq <= :rq2");
        b.emplace_back(QStringLiteral(":rq1"), dateRange()->fromText());
        b.emplace_back(QStringLiteral(":rq2"), dateRange()->toText());
    }
    lines << QStringLiteral("order by id");
    ListQuery::run(DM1->AQszfx1, lines, b);
    accept();
}
