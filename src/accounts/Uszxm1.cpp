/*
 * Shows the income and expense item picker over DM1->AQszxm1, with category and item columns.
 * Searching reruns the incomeItems query. Adding opens TFtjszxm1, then reloads the list and moves
 * to its last row. Deleting removes the current row of the dataset directly after confirmation.
 */
#include "Uszxm1.h"

#include "Ufinance.h"
#include "Utjszxm1.h"
#include "accounts/accountsqueries.h"
#include "db/datamodule.h"
#include "widgets/datagrid.h"
#include "widgets/listquery.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QPushButton>

TFszxm1::TFszxm1(QWidget *parent) : Picker(&DM1->AQszxm1, QStringLiteral("项目"), parent)
{
    setObjectName(QStringLiteral("TFszxm1"));
    setWindowTitle(QStringLiteral("收支项目设置"));
    resize(420, 460);
    grid()->setColumns({{QStringLiteral("lb"), QStringLiteral("类别"), Qt::AlignHCenter | Qt::AlignVCenter},
                        {QStringLiteral("xm"), QStringLiteral("收支项目")}});
    connect(addButton(QStringLiteral("xin"), QStringLiteral("新增")), &QPushButton::clicked, this, &TFszxm1::addItem);
    connect(addButton(QStringLiteral("chu"), QStringLiteral("删除")), &QPushButton::clicked, this,
            &TFszxm1::deleteItem);
    addChooseButton();
    addCloseButton();
    setSearch([this] { showAll(); });
}

void TFszxm1::showAll()
{
    ListQuery::run(DM1->AQszxm1, AccountsQueries::incomeItems().lines);
}

void TFszxm1::addItem()
{
    TFtjszxm1 d(this);
    Modal::exec(d);
    showAll();
    // The cursor is put on the last row after the reload.
    DM1->AQszxm1.last();
}

void TFszxm1::deleteItem()
{
    Dataset &q = DM1->AQszxm1;
    // A closed or empty dataset is refused before the confirmation is asked.
    if (!q.isOpen() || q.isEmpty()) {
        Msg::warn(this, QStringLiteral("没有项目可删除！"));
        return;
    }
    if (!Msg::ask(this, QStringLiteral("确定要删除此项目么？")))
        return;
    // A failed remove shows the dataset's last error; the list is not reloaded either way.
    if (!q.remove())
        Msg::warn(this, q.lastError());
}
