#include "categorytree.h"

#include "db/dataset.h"

#include <QHeaderView>
#include <QStyle>

CategoryTree::CategoryTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        emit categoryClicked(item->parent() ? item->text(0) : QString());
    });
}

bool CategoryTree::build(Connection &connection)
{
    clear();
    auto *root = new QTreeWidgetItem(this, {rootText()});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    Dataset lb(connection, QStringLiteral("lb"));
    lb.setStatement(QStringLiteral("select lb from lb order by id"));
    const bool ok = lb.open();
    const QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
    for (int r = 0; ok && r < lb.recordCount(); ++r) {
        auto *item = new QTreeWidgetItem(root, {lb.valueAt(r, 0).toText()});
        item->setIcon(0, leaf);
    }
    expandAll();
    setCurrentItem(root);
    return ok;
}

QStringList CategoryTree::categories() const
{
    QStringList out;
    if (QTreeWidgetItem *root = topLevelItem(0))
        for (int i = 0; i < root->childCount(); ++i)
            out << root->child(i)->text(0);
    return out;
}
