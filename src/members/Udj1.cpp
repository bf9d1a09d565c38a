/*
 * The level window works on the shared dataset DM1->AQdj1, which has the columns dj (name) and zk
 * (discount). pick runs the window modally and passes the chosen row's name and discount to the
 * caller's callback. Edit and delete first refuse a closed or empty dataset and the default level.
 * After those checks, edit opens TFtjdj1 and delete asks for confirmation through
 * Look::confirmDelete. The context menu first moves the dataset to the clicked row, so its actions
 * work on that row.
 */
#include "Udj1.h"

#include "Utjdj1.h"
#include "db/datamodule.h"
#include "members/memberqueries.h"
#include "widgets/datagrid.h"
#include "widgets/look.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>

TFdj1::TFdj1(QWidget *parent) : Picker(&DM1->AQdj1, QStringLiteral("等级"), parent)
{
    setObjectName(QStringLiteral("TFdj1"));
    setWindowTitle(QStringLiteral("会员等级设置"));
    resize(400, 360);

    grid()->setColumns({{QStringLiteral("dj"), QStringLiteral("等级")}, {QStringLiteral("zk"), QStringLiteral("折扣")}});
    grid()->horizontalHeader()->setStretchLastSection(true);
    addChooseButton();
    connect(addButton(QStringLiteral("xin"), QStringLiteral("新增")), &QPushButton::clicked, this, &TFdj1::addLevel);
    connect(addButton(QStringLiteral("chu"), QStringLiteral("删除")), &QPushButton::clicked, this,
            &TFdj1::deleteLevel);
    addCloseButton();
    setSearch([this] { openLevels(); });

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *n1 = menu->addAction(QStringLiteral("修改"));
    n1->setObjectName(QStringLiteral("N1"));
    connect(n1, &QAction::triggered, this, &TFdj1::editLevel);
    QAction *n2 = menu->addAction(QStringLiteral("删除"));
    n2->setObjectName(QStringLiteral("N2"));
    connect(n2, &QAction::triggered, this, &TFdj1::deleteLevel);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on a row makes it the current record before the menu opens. A click outside
    // any row keeps the current record but still shows the menu.
    connect(grid(), &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &pos) {
        const QModelIndex idx = grid()->indexAt(pos);
        if (idx.isValid())
            dataset()->moveTo(idx.row());
        menu->popup(grid()->viewport()->mapToGlobal(pos));
    });
}

bool TFdj1::pick(QWidget *opener, LevelChosen chosen)
{
    // The window is a local and `picked` is captured by reference, so it is true only when the
    // chosen callback ran during Modal::exec. An empty `chosen` still counts as a pick.
    TFdj1 window(opener);
    bool picked = false;
    window.setOnChosen([&](Dataset &q) {
        if (chosen)
            chosen(q.text(QStringLiteral("dj")), q.money(QStringLiteral("zk")));
        picked = true;
    });
    Modal::exec(window);
    return picked;
}

void TFdj1::openLevels()
{
    Dataset &q = DM1->AQdj1;
    // The new statement is set while the query is closed; freeze and thaw bracket the whole
    // reload.
    q.freeze();
    q.close();
    q.setStatement(MemberQueries::levels().lines);
    q.open();
    q.thaw();
}

void TFdj1::addLevel()
{
    TFtjdj1 d(this);
    d.prepareAdd();
    Modal::exec(d);
}

void TFdj1::editLevel()
{
    Dataset &q = DM1->AQdj1;
    // A closed or empty dataset is reported before the name is compared, so text() is never read
    // without a current row.
    if (!q.isOpen() || q.isEmpty()) {
        Msg::warn(this, QStringLiteral("没有等级可修改！"));
        return;
    }
    if (q.text(QStringLiteral("dj")) == defaultLevel()) {
        Msg::warn(this, QStringLiteral("不可修改默认等级！"));
        return;
    }
    TFtjdj1 d(this);
    d.prepareEdit();
    Modal::exec(d);
}

void TFdj1::deleteLevel()
{
    Dataset &q = DM1->AQdj1;
    if (!q.isOpen() || q.isEmpty()) {
        Msg::warn(this, QStringLiteral("没有等级可删除！"));
        return;
    }
    // The default level is recognised only by its name, compared with defaultLevel().
    if (q.text(QStringLiteral("dj")) == defaultLevel()) {
        Msg::warn(this, QStringLiteral("不可删除默认等级！"));
        return;
    }
    // Members of the level keep its name and discount.
    Look::confirmDelete(this, q, QStringLiteral("确定要删除此等级么？"));
}
