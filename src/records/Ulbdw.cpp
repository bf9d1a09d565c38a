/*
 * Shared code of the category and unit lookups. LookupWindow is a picker over the query named
 * after the kind's table. It lists the entries and opens the subclass's LookupDialog to add or
 * edit. It deletes an entry after confirmation. On choice, it passes the current row's value to
 * the subclass's write(). LookupDialog looks the same query up again by name, and prepareEdit and
 * save work on its current row.
 */
#include "Ulbdw.h"

#include "db/datamodule.h"
#include "records/recordsqueries.h"
#include "widgets/datagrid.h"
#include "widgets/look.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

namespace {

Dataset *listQuery(const QString &table)
{
    // The query is found by name, "AQ" + table + "1" (table "lb" gives "AQlb1"). With no data
    // module the result is null, which the methods below check.
    return DM1 ? DM1->query(QStringLiteral("AQ") + table + QStringLiteral("1")) : nullptr;
}

} // namespace

LookupWindow::LookupWindow(const LookupKind &kind, QWidget *opener)
    : Picker(listQuery(kind.table), kind.what, opener), m_kind(kind)
{
    setWindowTitle(kind.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Look::cream(this);
    resize(300, 380);

    // One column; the value field has the same name as the table.
    grid()->setColumns({{kind.table, kind.columnTitle, Qt::AlignHCenter | Qt::AlignVCenter}});
    grid()->horizontalHeader()->setStretchLastSection(true);
    grid()->setTitleSort(kind.titleSort);

    connect(addButton(QStringLiteral("xin"), QStringLiteral("新增")), &QPushButton::clicked, this,
            &LookupWindow::addEntry);
    connect(addButton(QStringLiteral("chu"), QStringLiteral("删除")), &QPushButton::clicked, this,
            &LookupWindow::deleteEntry);
    addCloseButton();
    addChooseButton();

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_edit = menu->addAction(QStringLiteral("修改"));
    m_edit->setObjectName(QStringLiteral("N1"));
    m_delete = menu->addAction(QStringLiteral("删除"));
    m_delete->setObjectName(QStringLiteral("N2"));
    connect(m_edit, &QAction::triggered, this, &LookupWindow::editEntry);
    connect(m_delete, &QAction::triggered, this, &LookupWindow::deleteEntry);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &pos) {
        const QModelIndex idx = grid()->indexAt(pos);
        // A right-click first makes the clicked row current, so 修改 and 删除 act on it. A click
        // outside the rows keeps the current row.
        if (idx.isValid() && dataset())
            dataset()->moveTo(idx.row());
        menu->popup(grid()->viewport()->mapToGlobal(pos));
    });

    // Searching reloads the whole list; choosing writes the value field of the current row.
    setSearch([this] { openList(); });
    setOnChosen([this](Dataset &ds) { write(ds.text(m_kind.table)); });
}

void LookupWindow::openList()
{
    Dataset *q = dataset();
    if (!q)
        return;
    q->freeze();
    q->close();
    q->setStatement(RecordsQueries::lookupEntries(m_kind.table).lines);
    q->open();
    q->thaw();
}

void LookupWindow::addEntry()
{
    // The dialog is owned here and deleted when exec returns.
    std::unique_ptr<LookupDialog> d(newDialog());
    d->prepareAdd();
    Modal::exec(*d);
}

void LookupWindow::editEntry()
{
    Dataset *q = dataset();
    if (!q || !q->isOpen() || q->isEmpty() || q->current() < 0) {
        Msg::warn(this, QStringLiteral("没有") + m_kind.what + QStringLiteral("可修改！"));
        return;
    }
    // The built-in entry is recognised by its text; an empty builtIn turns this check off.
    if (!m_kind.builtIn.isEmpty() && q->text(m_kind.table) == m_kind.builtIn) {
        Msg::warn(this, QStringLiteral("不可修改默认") + m_kind.what + QStringLiteral("！"));
        return;
    }
    std::unique_ptr<LookupDialog> d(newDialog());
    d->prepareEdit();
    Modal::exec(*d);
}

void LookupWindow::deleteEntry()
{
    Dataset *q = dataset();
    if (!q || !q->isOpen() || q->isEmpty() || q->current() < 0) {
        Msg::warn(this, QStringLiteral("没有") + m_kind.what + QStringLiteral("可删除！"));
        return;
    }
    if (!m_kind.builtIn.isEmpty() && q->text(m_kind.table) == m_kind.builtIn) {
        Msg::warn(this, QStringLiteral("不可删除默认") + m_kind.what + QStringLiteral("！"));
        return;
    }
    Look::confirmDelete(this, *q, QStringLiteral("确定要删除此") + m_kind.what + QStringLiteral("么？"));
}

LookupDialog::LookupDialog(const LookupKind &kind, QWidget *parent) : EditDialog(parent), m_kind(kind)
{
    Edit1 = addLineEdit(QStringLiteral("Edit1"), kind.fieldLabel);
    Edit1->setMinimumWidth(180);
    setWindowTitle(kind.addCaption);
}

void LookupDialog::prepareAdd()
{
    setMode(Mode::Add);
    setWindowTitle(m_kind.addCaption);
    Edit1->clear();
}

void LookupDialog::prepareEdit()
{
    setMode(Mode::Edit);
    setWindowTitle(m_kind.editCaption);
    Dataset *q = listQuery(m_kind.table);
    // Takes the text of the query's current row; with no query the field is emptied.
    Edit1->setText(q ? q->text(m_kind.table) : QString());
}

void LookupDialog::save()
{
    const QString text = trimmed(Edit1);
    if (text.isEmpty()) {
        Msg::info(this, m_kind.what + QStringLiteral("不可为空！"));
        Edit1->setFocus();
        return;
    }
    Dataset *q = listQuery(m_kind.table);
    if (!q)
        return;
    if (isAdd()) {
        // Only on add: the new text must not exist in the table yet.
        if (!checkUnique(this, q->connection(), m_kind.table, {{m_kind.table, text}},
                         m_kind.what + QStringLiteral("不可重复！"))) {
            Edit1->setFocus();
            return;
        }
    }
    if (!(isAdd() ? q->append() : q->edit())) {
        Msg::warn(this, q->lastError());
        return;
    }
    q->set(m_kind.table, text);
    // A failed post cancels the row change. On a conflict the query is also refreshed and the
    // dialog closes rejected. Other errors leave the dialog open for another try.
    if (!q->post()) {
        Msg::warn(this, q->lastError());
        q->cancel();
        if (q->lastErrorIsConflict()) {
            q->refresh();
            reject();
        }
        return;
    }
    finishSave();
}
