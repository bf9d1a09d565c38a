#pragma once

#include "datasetmodel.h"

#include <QTableView>

class Dataset;

// The read-only grid of the lists and pickers. Its current row and the
// dataset's current row follow each other. A click on a column title sorts
// the shown rows by that column: ascending, or descending when already sorted
// ascending by it; the sorted title is drawn bold.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    // Binds the grid to a dataset through a model of its own.
    explicit DataGrid(Dataset *dataset, QWidget *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const;
    DatasetModel *gridModel() const { return m_model; }

    // Convenience forwarding to the model; applies the columns' visibility.
    void setColumns(const QList<GridColumn> &columns);
    void setFields(const QStringList &fields);
    void setRowStyle(RowStyleRule rule);
    void setFieldVisible(const QString &field, bool visible);

    // Widens the columns without a width of their own to their contents
    // (judged on the first rows).
    void fitColumns();

    // Title-click sort on (the default) or off.
    void setTitleSort(bool on) { m_titleSort = on; }
    bool titleSort() const { return m_titleSort; }
    // What a click on the title of `column` does.
    void sortByTitle(int column);

signals:
    // The row under a double click (the dataset's current row by then).
    void rowDoubleClicked(int row);
    // Enter or Return on the grid, with the current row (-1 when empty).
    void enterPressed(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void followDataset(int row);
    void followView(const QModelIndex &current);
    void applyVisibility();

    DatasetModel *m_model = nullptr;
    bool m_titleSort = true;
    bool m_syncing = false;
};
