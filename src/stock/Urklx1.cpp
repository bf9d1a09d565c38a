/*
 * The movement-reason picker and its add dialog, both working on the shared dataset
 * `DM1->AQrklx1`. The picker lists reasons, deletes the current one, and on choosing writes its
 * `lx` into the opener's field named Edit1. The add dialog rejects an empty or already existing
 * name, then appends and posts the new reason into that same dataset, so the picker's grid shows
 * it. The add dialog opens the dataset itself when it is still closed.
 */
#include "Urklx1.h"

#include "db/datamodule.h"
#include "records/Ulbdw.h"
#include "stock/stockqueries.h"
#include "widgets/datagrid.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

TFrklx1::TFrklx1(QWidget *opener) : Picker(&DM1->AQrklx1, QStringLiteral("异动原因"), opener)
{
    setObjectName(QStringLiteral("TFrklx1"));
    setWindowTitle(QStringLiteral("异动原因设置"));
    resize(320, 400);
    grid()->setColumns({{QStringLiteral("lx"), QStringLiteral("异动原因")}});
    grid()->horizontalHeader()->setStretchLastSection(true);
    connect(addButton(QStringLiteral("xin"), QStringLiteral("新增")), &QPushButton::clicked, this,
            &TFrklx1::addReason);
    connect(addButton(QStringLiteral("chu"), QStringLiteral("删除")), &QPushButton::clicked, this,
            &TFrklx1::deleteReason);
    addChooseButton();
    addCloseButton();
    // The search reopens the dataset on the reasons statement. It is frozen around the close and
    // open, so the grid is not redrawn between them.
    setSearch([] {
        Dataset &q = DM1->AQrklx1;
        q.freeze();
        q.close();
        q.setStatement(StockQueries::reasons().lines);
        q.open();
        q.thaw();
    });
    // The chosen `lx` is written to the opener's field named Edit1, which is the
    // supplier-or-reason field of `StockLineDialog`.
    setOnChosen([opener](Dataset &q) { writeToOpener(opener, QStringLiteral("Edit1"), q.text(QStringLiteral("lx"))); });
}

bool TFrklx1::pick(QWidget *opener)
{
    TFrklx1 list(opener);
    return Modal::exec(list) == QDialog::Accepted;
}

void TFrklx1::addReason()
{
    TFtjrklx1 d(this);
    Modal::exec(d);
}

void TFrklx1::deleteReason()
{
    Dataset &q = DM1->AQrklx1;
    // Deleting works on the current row of the shared dataset, so it needs the dataset open and
    // not empty.
    if (!q.isOpen() || q.isEmpty()) {
        Msg::warn(this, QStringLiteral("没有异动原因可删除！"));
        return;
    }
    if (!Msg::ask(this, QStringLiteral("确定要删除此异动原因么？")))
        return;
    if (!q.remove())
        Msg::warn(this, q.lastError());
}

TFtjrklx1::TFtjrklx1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjrklx1"));
    setWindowTitle(QStringLiteral("新增异动原因"));
    setMode(Mode::Add);
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("异动原因"));
    Edit1->setMinimumWidth(200);
}

void TFtjrklx1::save()
{
    const QString lx = trimmed(Edit1);
    if (lx.isEmpty()) {
        Msg::info(this, QStringLiteral("异动原因不可为空！"));
        Edit1->setFocus();
        return;
    }
    Dataset &q = DM1->AQrklx1;
    const auto named = StockQueries::reasonNamed(lx);
    // An empty result means the lookup itself failed, and the connection's error is shown. A
    // non-null value means the name is already stored: saving "盘亏" a second time stops at the next
    // check.
    const auto found = q.connection().scalar(named.sql(), named.bindings);
    if (!found) {
        Msg::warn(this, q.connection().errorText());
        return;
    }
    if (!found->isNull()) {
        Msg::warn(this, QStringLiteral("异动原因不可重复！"));
        Edit1->setFocus();
        return;
    }
    // Opening the dataset here lets the append work even when the dialog is used before the picker
    // has searched.
    if (!q.isOpen()) {
        q.setStatement(StockQueries::reasons().lines);
        q.open();
    }
    if (!q.append()) {
        Msg::warn(this, q.lastError());
        return;
    }
    q.set(QStringLiteral("lx"), lx);
    if (!q.post()) {
        Msg::warn(this, q.lastError());
        // On a failed post the appended row is cancelled, so the shared dataset is not left with a
        // pending insert.
        q.cancel();
        return;
    }
    finishSave();
}
