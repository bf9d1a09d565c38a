/*
 * Implements the operator list: a grid over the shared query DM1->AQyhsz1, with buttons that open
 * the operator dialog to add or change, delete the current operator, or open the permission
 * window. The query is reopened on every operator each time the window is shown. The change button
 * and a double-click both act on the grid's current row, which TFtjyh1 reads back from the same
 * query when it saves.
 */
#include "Uyhsz1.h"

#include "Uquanxian1.h"
#include "Utjyh1.h"
#include "operators.h"

#include "db/datamodule.h"
#include "db/schema.h"
#include "widgets/datagrid.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFyhsz1::TFyhsz1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFyhsz1"));
    setWindowTitle(QStringLiteral("操作员设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    auto *bar = new QHBoxLayout;
    // Buttons join the bar in creation order, so it shows 新增, 删除, 修改, 权限, 关闭 from left to right.
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    BitBtn1 = button("BitBtn1", "新增");
    BitBtn3 = button("BitBtn3", "删除");
    BitBtn2 = button("BitBtn2", "修改");
    BitBtn4 = button("BitBtn4", "权限");
    BitBtn5 = button("BitBtn5", "关闭");
    bar->addStretch();

    DBGrid1 = new DataGrid(&DM1->AQyhsz1, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The password column of the table is never shown.
    DBGrid1->setColumns({{QStringLiteral("yhmc"), QStringLiteral("用户名称"), Qt::AlignCenter}});
    DBGrid1->setMinimumSize(320, 260);

    connect(BitBtn1, &QPushButton::clicked, this, &TFyhsz1::addOperator);
    connect(BitBtn2, &QPushButton::clicked, this, &TFyhsz1::changeOperator);
    connect(BitBtn3, &QPushButton::clicked, this, &TFyhsz1::deleteOperator);
    connect(BitBtn4, &QPushButton::clicked, this, &TFyhsz1::openPermissions);
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &TFyhsz1::changeOperator);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGrid1, 1);
}

void TFyhsz1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Dataset &q = DM1->AQyhsz1;
    // Reopening resets the statement to every operator, which undoes a narrower statement such as
    // the single-operator one set by the own-password dialog; freeze and thaw bracket the swap.
    q.freeze();
    q.close();
    q.setStatement(Operators::everyOperator());
    q.open();
    q.thaw();
}

void TFyhsz1::addOperator()
{
    TFtjyh1 dlg(this);
    dlg.prepare(TFtjyh1::Add);
    Modal::exec(dlg);
}

void TFyhsz1::changeOperator()
{
    Dataset &q = DM1->AQyhsz1;
    // A closed or empty list has no current row to change; otherwise the dialog opens on that
    // row's name.
    if (!q.isOpen() || q.isEmpty()) {
        Msg::warn(this, QStringLiteral("没有操作员可修改！"));
        return;
    }
    TFtjyh1 dlg(this);
    dlg.prepare(TFtjyh1::Change, q.text(QStringLiteral("yhmc")));
    Modal::exec(dlg);
}

void TFyhsz1::deleteOperator()
{
    Dataset &q = DM1->AQyhsz1;
    if (!q.isOpen() || q.isEmpty()) {
        Msg::warn(this, QStringLiteral("没有操作员可删除！"));
        return;
    }
    const QString name = q.text(QStringLiteral("yhmc"));
    // The administrator is refused before the confirmation question is asked.
    if (name == Schema::AdminName) {
        Msg::warn(this, QStringLiteral("不可删除“系统管理员”！"));
        return;
    }
    if (!Msg::ask(this, QStringLiteral("确实要删除此操作员吗？")))
        return;
    QString error;
    // Any verdict other than Done counts as failure, with error supplying the text; on success the
    // query is refreshed so the removed row leaves the grid.
    if (Operators::remove(DM1->ADOC1, name, &error) != Operators::Verdict::Done) {
        Msg::warn(this, QStringLiteral("删除失败：") + error);
        return;
    }
    q.refresh();
}

void TFyhsz1::openPermissions()
{
    TFquanxian1 dlg(this);
    Modal::exec(dlg);
}
