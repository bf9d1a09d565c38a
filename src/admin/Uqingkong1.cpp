#include "Uqingkong1.h"

#include "clearing.h"

#include "db/datamodule.h"
#include "widgets/msg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFqingkong1::TFqingkong1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFqingkong1"));
    setWindowTitle(QStringLiteral("数据清空（请先关闭其他窗口）"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 16);
    layout->setSpacing(10);
    for (const Clearing::Group &g : Clearing::groups()) {
        auto *b = new QCheckBox(g.caption, this);
        b->setObjectName(g.box);
        boxes << b;
        layout->addWidget(b);
    }
    BitBtn1 = new QPushButton(QStringLiteral("清除"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &TFqingkong1::clearTicked);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    layout->addLayout(buttons);
}

QCheckBox *TFqingkong1::box(const QString &name) const
{
    for (QCheckBox *b : boxes)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void TFqingkong1::clearTicked()
{
    for (const Clearing::Group &g : Clearing::groups()) {
        if (!box(g.box)->isChecked())
            continue;
        QString error;
        const bool ok = Clearing::clear(DM1->ADOC1, g, &error);
        // Open windows show what is left of their tables.
        for (const QString &name : g.queries)
            if (Dataset *q = DM1->query(name); q && q->isOpen())
                q->refresh();
        if (!ok) {
            Msg::error(this, g.caption + QStringLiteral("失败：") + error);
            return;
        }
    }
    Msg::info(this, QStringLiteral("数据清除完毕！"));
    accept();
}
