#include "Ucxzp1.h"

#include "Uzp1.h"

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
    ComboBox1->setCurrentIndex(0);
    QueryDialog::showEvent(event);
}

void TFcxzp1::runQuery()
{
    QStringList lines{QStringLiteral("where ppgg like :ppgg escape '\\'"),
                      QStringLiteral("and txm like :txm escape '\\'")};
    const Bindings bindings{{QStringLiteral(":ppgg"), containsPattern(Edit2->text())},
                            {QStringLiteral(":txm"), containsPattern(Edit1->text())}};
    switch (ComboBox1->currentIndex()) {
    case 1:
        lines << QStringLiteral("and sl>0");
        break;
    case 2:
        lines << QStringLiteral("and sl=0");
        break;
    case 3:
        lines << QStringLiteral("and sl<0");
        break;
    default:
        break;
    }
    TFzp1::query(lines, bindings);
    accept();
}
