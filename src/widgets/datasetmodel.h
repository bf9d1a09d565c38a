#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <functional>

#include "db/dataset.h"

// One column of a grid: the dataset field it shows, its title, its alignment
// (numbers default to the right, texts to the left), whether it is shown and
// an optional background of its own (the balance column's light cyan). The
// grid sizes the column to its values.
struct GridColumn
{
    QString field;
    QString title;
    Qt::Alignment alignment = {};
    bool visible = true;
    QColor background = {};
};

// How one row is painted; an invalid colour leaves the grid's own.
struct RowStyle
{
    QColor background;
    QColor foreground;
};

// Decides the colours of a row of a dataset. A window sets one per grid.
using RowStyleRule = std::function<RowStyle(const Dataset &, int row)>;

// The colours the lists share and ready-made rules for them.
namespace RowStyles {
// Unaudited rows: light green.
inline const QColor Unaudited{225, 255, 225};
// The member balance column: light cyan.
inline const QColor Balance{222, 253, 254};
inline const QColor Red{255, 0, 0};

// Light green background when `field` (the audit mark) is "未审核".
RowStyle unaudited(const Dataset &ds, int row, const QString &field = QStringLiteral("shbj"));
// True when any of the number fields of the row is below zero.
bool anyNegative(const Dataset &ds, int row, const QStringList &fields);
// True when the text of `field` in the row equals `text`.
bool textIs(const Dataset &ds, int row, const QString &field, const QString &text);

// The usual rule of a business list: unaudited rows light green, and red text
// where `red` says so (it may be empty).
RowStyleRule auditedList(std::function<bool(const Dataset &, int)> red = {});
// Red text where `red` says so.
RowStyleRule redWhen(std::function<bool(const Dataset &, int)> red);
} // namespace RowStyles

// A table model over a shared query. It shows the columns it is given (or,
// when given none, every column of the result but `id`, titled from the
// schema), numbers in their shortest form and right-aligned, and follows the
// dataset's signals. The title of the column the dataset is sorted by comes
// back bold.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    Dataset *dataset() const { return m_ds; }

    void setColumns(const QList<GridColumn> &columns);
    // Columns for these fields titled as the schema titles them in the
    // dataset's table.
    void setFields(const QStringList &fields);
    const QList<GridColumn> &columns() const { return m_columns; }
    // The field shown in a model column, or "".
    QString field(int column) const;
    // The model column that shows a field, or -1.
    int columnOf(const QString &field) const;
    bool isColumnVisible(int column) const;
    // Shows or hides the column of a field (pickers that show other columns
    // for each opener).
    void setColumnVisible(const QString &field, bool visible);

    void setRowStyle(RowStyleRule rule);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The text a cell shows.
    QString text(int row, int column) const;

signals:
    void columnVisibilityChanged();

private:
    void onReset();
    void onRowChanged(int row);
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void rebuildColumns();
    // The dataset row behind a model row while the model still describes the
    // rows before a pending insert or removal.
    int sourceRow(int row) const;

    QPointer<Dataset> m_ds;
    QList<GridColumn> m_given;   // as set by the window; empty means "all"
    QList<GridColumn> m_columns; // what the model shows
    QList<int> m_source;         // dataset column of each model column, -1 when absent
    int m_rows = 0;
    int m_pendingInsert = -1;
    int m_pendingRemove = -1;
    RowStyleRule m_rule;
};
