/*
 * A dialog for editing top-up bonus tiers as a two-column table: the amount to reach, and the
 * bonus it gives. The constructor builds the table and its buttons, then calls load to fill the
 * table from TopUp::tiers on DM1->ADOC1. Adding and removing rows changes only the table. Saving
 * parses every cell, rounds each value to two decimals and hands the whole list to TopUp::setTiers
 * in one call, and the dialog closes only when that succeeds.
 */
#include "Uczzs1.h"

#include "db/datamodule.h"
#include "members/topup.h"
#include "widgets/msg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFczzs1::TFczzs1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFczzs1"));
    setWindowTitle(QStringLiteral("充值赠送"));
    auto *v = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("充值金额达到某一档时赠送对应金额，取达到的最高一档；没有档次则不赠送。"), this);
    note->setStyleSheet(QStringLiteral("color: #000080;"));
    note->setWordWrap(true);
    v->addWidget(note);
    Grid1 = new QTableWidget(0, 2, this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setHorizontalHeaderLabels({QStringLiteral("充值满"), QStringLiteral("赠送")});
    Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid1->verticalHeader()->hide();
    v->addWidget(Grid1);
    auto *buttons = new QHBoxLayout;
    // Each button has autoDefault off, so none becomes the dialog's default and Enter pressed
    // while editing a cell does not trigger it.
    const auto make = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    addTier = make("addTier", "增加");
    removeTier = make("removeTier", "删除");
    buttons->addStretch();
    BitBtn1 = make("BitBtn1", "保存");
    BitBtn2 = make("BitBtn2", "关闭");
    v->addLayout(buttons);
    resize(360, 320);

    // A new tier is appended with "0" in both cells, and its amount cell opens for editing
    // straight away.
    connect(addTier, &QPushButton::clicked, this, [this] {
        const int row = Grid1->rowCount();
        Grid1->insertRow(row);
        Grid1->setItem(row, 0, new QTableWidgetItem(QStringLiteral("0")));
        Grid1->setItem(row, 1, new QTableWidgetItem(QStringLiteral("0")));
        Grid1->setCurrentCell(row, 0);
        Grid1->editItem(Grid1->item(row, 0));
    });
    // With no current row, currentRow() is -1 and nothing is removed.
    connect(removeTier, &QPushButton::clicked, this, [this] {
        if (Grid1->currentRow() >= 0)
            Grid1->removeRow(Grid1->currentRow());
    });
    // A failed save leaves the dialog open, with saveTiers having already shown why.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (saveTiers())
            accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    load();
}

void TFczzs1::load()
{
    // The table is emptied first, so reloading never duplicates rows; when reading the tiers
    // fails, the connection's error text is shown and the table stays empty.
    Grid1->setRowCount(0);
    const auto tiers = TopUp::tiers(DM1->ADOC1);
    if (!tiers) {
        Msg::warn(this, DM1->ADOC1.errorText());
        return;
    }
    for (const TopUp::Tier &t : *tiers) {
        const int row = Grid1->rowCount();
        Grid1->insertRow(row);
        Grid1->setItem(row, 0, new QTableWidgetItem(t.je.toShort()));
        Grid1->setItem(row, 1, new QTableWidgetItem(t.zs.toShort()));
    }
}

bool TFczzs1::saveTiers()
{
    std::vector<TopUp::Tier> tiers;
    // Rows become tiers in table order. The first cell that does not parse stops the whole save
    // before anything is stored. It reports a 1-based row number, so a bad third row gives "第3行",
    // and it selects that cell.
    for (int row = 0; row < Grid1->rowCount(); ++row) {
        Money values[2];
        for (int col = 0; col < 2; ++col) {
            const QTableWidgetItem *item = Grid1->item(row, col);
            Money::ParseError error{};
            // A cell with no item is parsed as an empty string.
            values[col] = Money::parse(item ? item->text().trimmed() : QString(), &error);
            if (!values[col].isValid()) {
                Msg::info(this, QStringLiteral("第%1行：%2").arg(row + 1).arg(Money::errorText(error)));
                Grid1->setCurrentCell(row, col);
                return false;
            }
        }
        tiers.push_back({values[0].rounded2(), values[1].rounded2()});
    }
    // An empty table sends an empty list. On failure, the error from setTiers is shown and false
    // keeps the dialog open.
    const TopUp::Result r = TopUp::setTiers(DM1->ADOC1, tiers);
    if (!r.ok()) {
        Msg::info(this, r.error);
        return false;
    }
    Msg::info(this, QStringLiteral("充值赠送已保存！"));
    return true;
}
