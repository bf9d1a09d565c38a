#pragma once

#include <QTreeWidget>

class Connection;

// The category tree beside the goods grids (`TreeView1`): the root "全部类别"
// and one node per goods category in the order of the category table.
// Clicking a node reports the category, or "" for the root.
class CategoryTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CategoryTree(QWidget *parent = nullptr);

    static QString rootText() { return QStringLiteral("全部类别"); }

    // Builds the tree from the category table; false when it cannot be read.
    // Built again, it keeps the category chosen while that is still there.
    bool build(Connection &connection);
    QStringList categories() const;
    // The category of the node chosen, "" for the root.
    QString currentCategory() const;

signals:
    // A node was clicked: its category, or "" for "全部类别".
    void categoryClicked(const QString &category);
};
