/*
 * Shows the category table as a one-level tree under a single root node. build() reads the
 * categories in table order, and currentCategory() and the click signal both map the root, an item
 * without a parent, to "" and any child to its text.
 */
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
    // Only category nodes have a parent, so a click on the root reports "", meaning every
    // category.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        emit categoryClicked(item->parent() ? item->text(0) : QString());
    });
}

bool CategoryTree::build(Connection &connection)
{
    // A rebuild keeps the category chosen, while it is still there.
    QTreeWidgetItem *was = currentItem();
    // The chosen text is copied before clear(), which deletes the items and leaves `was` dangling.
    const QString chosen = was && was->parent() ? was->text(0) : QString();
    clear();
    auto *root = new QTreeWidgetItem(this, {rootText()});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    Dataset lb(connection, QStringLiteral("lb"));
    lb.setStatement(QStringLiteral("select lb from lb order by id"));
    // On a failed open the loop adds nothing, so the tree holds only the root and build() returns
    // false.
    const bool ok = lb.open();
    const QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
    for (int r = 0; ok && r < lb.recordCount(); ++r) {
        auto *item = new QTreeWidgetItem(root, {lb.valueAt(r, 0).toText()});
        item->setIcon(0, leaf);
    }
    expandAll();
    // The root is chosen first, then the remembered category if a node still has that name. The
    // loop does not stop at a match, so with duplicate names the last one wins.
    setCurrentItem(root);
    for (int i = 0; !chosen.isEmpty() && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == chosen)
            setCurrentItem(root->child(i));
    return ok;
}

QString CategoryTree::currentCategory() const
{
    const QTreeWidgetItem *item = currentItem();
    return item && item->parent() ? item->text(0) : QString();
}

QStringList CategoryTree::categories() const
{
    QStringList out;
    // Before the first build there is no top-level item, and the list is empty.
    if (QTreeWidgetItem *root = topLevelItem(0))
        for (int i = 0; i < root->childCount(); ++i)
            out << root->child(i)->text(0);
    return out;
}
