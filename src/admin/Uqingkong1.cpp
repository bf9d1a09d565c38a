/*
 * Builds the 数据清空 dialog with one checkbox per Clearing group. The ticked groups go to Stage::run
 * as a Clearing work, so the checks, the question and the automatic backup all come before any
 * table is touched. Boxes are found again by object name (the group's box field), so the boxes and
 * Clearing::groups() have to stay in step.
 */
#include "Uqingkong1.h"

#include "Ustage.h"
#include "clearing.h"

#include "db/datamodule.h"
#include "widgets/msg.h"

#include <QCheckBox>
#include <QDir>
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
    // Boxes follow the order of Clearing::groups(), each named after its group's box field; box()
    // looks them up by that name.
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
        // With autoDefault off, neither button becomes the dialog's default button when it takes
        // focus.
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

// Linear search by object name; returns null when no box has that name.
QCheckBox *TFqingkong1::box(const QString &name) const
{
    for (QCheckBox *b : boxes)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void TFqingkong1::clearTicked()
{
    std::vector<const Clearing::Group *> ticked;
    // Relies on every group having its box, which holds because the constructor made the boxes
    // from this same list.
    for (const Clearing::Group &g : Clearing::groups())
        if (box(g.box)->isChecked())
            ticked.push_back(&g);
    // When nothing is ticked, the dialog reports done and closes without calling Stage, so no
    // checks run and no backup is taken.
    if (ticked.empty()) {
        Msg::info(this, QStringLiteral("数据清除完毕！"));
        accept();
        return;
    }
    QString failure;
    Stage::Work work;
    work.kind = Stage::Kind::Clearing;
    work.question = QStringLiteral("确定要清除选中的数据吗？\n清除之前会自动备份数据库。");
    // Capturing by reference works because Stage::run calls this work directly, before ticked and
    // failure go out of scope.
    work.run = [&](const Stage::Progress &progress) {
        for (size_t i = 0; i < ticked.size(); ++i) {
            const Clearing::Group &g = *ticked[i];
            // The percent is the share of groups already finished. With 3 ticked it shows 0, 33
            // and 66; Stage sets 100 afterwards.
            progress(int(100 * i / ticked.size()), QStringLiteral("正在") + g.caption + QStringLiteral("…"));
            QString error;
            // Each group whole or not at all; a failing group stops the rest.
            if (!Clearing::clear(DM1->ADOC1, g, &error)) {
                failure = g.caption + QStringLiteral("失败：") + error;
                return false;
            }
        }
        return true;
    };
    const Stage::Outcome done = Stage::run(this, *DM1, work);
    // ran is false after a refusal, a "no" to the question, or a failed backup; Stage has already
    // shown its own message in each case.
    if (!done.ran)
        return;
    // autoBackup is always filled here, because for clearing the work runs only after the backup
    // succeeded.
    const QString saved = QStringLiteral("\n清除前的数据已自动备份到：") + QDir::toNativeSeparators(done.autoBackup);
    if (!done.ok) {
        Msg::error(this, failure + saved);
        return;
    }
    Msg::info(this, QStringLiteral("数据清除完毕！") + saved);
    accept();
}
