#pragma once

#include "datasetmodel.h"

#include <QHash>
#include <QSet>
#include <QTableView>

class Dataset;

// The read-only grid of the lists and pickers. Its current row and the
// dataset's current row follow each other. A click on a column title sorts
// the shown rows by that column: ascending, or descending when already sorted
// ascending by it; the sorted title is drawn bold.
//
// Columns size themselves: at every new result each column grows to its title
// and to the values of the first screen of rows, a value counting for at most
// CapChars characters; a value wider than its column shows whole as the
// cell's tooltip. A column the operator has dragged keeps its width, also
// the next time the operator opens the window (LayoutStore).
//
// A query that fails to open is reported here ("数据读取失败：…", caption
// "错误"), once however many grids show it, so that no list ever shows a
// failure as an empty list.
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

    // How many characters of a value count for a column's width.
    static constexpr int CapChars = 30;
    // How many rows count as the first screen when the grid is still small.
    static constexpr int FirstScreenRows = 50;

    // Grows the visible columns that the operator has not dragged to their
    // title and first values (done at every new result).
    void fitColumns();
    // The width a column's title asks for.
    int titleWidth(int column) const;
    // The width a column's title and first values ask for.
    int fittedWidth(int column) const;
    // The full text of a cell that does not fit its column, else "".
    QString cellToolTip(const QModelIndex &index) const;

    // Title-click sort on (the default) or off.
    void setTitleSort(bool on) { m_titleSort = on; }
    bool titleSort() const { return m_titleSort; }
    // What a click on the title of `column` does.
    void sortByTitle(int column);
    // What dragging the edge of `column` to `width` does: the width stays,
    // and is kept for the operator when the grid hides.
    void keepWidth(int column, int width);

    // The window the grid's layout is kept for: the nearest window of the
    // program's own (objectName "TF…"), "" when there is none.
    QString layoutKey() const;

signals:
    // The row under a double click (the dataset's current row by then).
    void rowDoubleClicked(int row);
    // Enter or Return on the grid, with the current row (-1 when empty).
    void enterPressed(int row);

protected:
    bool viewportEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void followDataset(int row);
    void followView(const QModelIndex &current);
    void applyVisibility();
    void reportOpenFailure(const QString &error);
    int textWidth(const QString &text) const;

    DatasetModel *m_model = nullptr;
    bool m_titleSort = true;
    bool m_syncing = false;
    bool m_fitting = false;
    QSet<QString> m_dragged;      // fields whose column the operator sized
    QHash<QString, int> m_fitted; // field -> width the grid gave it
    QHash<QString, int> m_kept;   // field -> width the operator dragged it to
    bool m_layoutRead = false;
    void readLayout();
};
