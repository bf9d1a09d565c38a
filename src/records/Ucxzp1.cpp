/*
 * Builds the gift query dialog with two text fields and a stock-level choice. Showing it resets
 * them; running it turns them into condition lines and bindings for TFzp1::query, then accepts.
 */
#include "Ucxzp1.h"

#include "Uzp1.h"
#include "records/recordsqueries.h"

#include <QComboBox>
#include <QLineEdit>

TFcxzp1::TFcxzp1(QWidget *parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("TFcxzp1"));
    setWindowTitle(QStringLiteral("按条件查询"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("编码"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("赠品名称"));
    ComboBox1 = addField(QStringLiteral("库存数量"), new QComboBox(this));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("库存＞0"), QStringLiteral("库存＝0"),
                         QStringLiteral("库存＜0")});
    for (QWidget *w : std::initializer_list<QWidget *>{Edit1, Edit2, ComboBox1})
        w->setMinimumWidth(200);
}

void TFcxzp1::showEvent(QShowEvent *event)
{
    Edit1->clear();
    Edit2->clear();
    // Index 0 is "全部", so a reopened dialog starts with no stock filter.
    ComboBox1->setCurrentIndex(0);
    QueryDialog::showEvent(event);
}

void TFcxzp1::runQuery()
{
    const RecordsQueries::GiftFilter f{Edit1->text(), Edit2->text(), RecordsQueries::levelAt(ComboBox1->currentIndex())};
    Bindings bindings;
    // giftConditions fills `bindings` while it builds the lines, so both go to the query together.
    const QStringList lines = RecordsQueries::giftConditions(f, bindings);
    TFzp1::query(lines, bindings);
    accept();
}
