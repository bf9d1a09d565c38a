/*
 * Presents a Dataset as a read-only Qt table. The given columns (or every result column but id,
 * titled from the schema) are mapped once to dataset column indexes, and data() reads cells
 * through that map, formatting numbers as Money and colouring rows with an optional RowStyleRule.
 * The model follows the dataset's reset, change, insert and remove signals. While an insert or
 * removal is under way, sourceRow() translates the old model rows to the dataset's already-changed
 * rows until the model's count catches up. The RowStyles helpers build rules that test the field
 * values of one row.
 */
#include "datasetmodel.h"

#include "db/dataset.h"
#include "db/schema.h"

#include <QFont>

namespace RowStyles {

// Only the background is set. A row whose field is missing or holds other text gets an empty
// style, which leaves the grid's own colours.
RowStyle unaudited(const Dataset &ds, int row, const QString &field)
{
    RowStyle s;
    if (textIs(ds, row, field, QStringLiteral("未审核")))
        s.background = Unaudited;
    return s;
}

// Fields the dataset lacks are skipped, so an empty list or only unknown names give false.
bool anyNegative(const Dataset &ds, int row, const QStringList &fields)
{
    for (const QString &f : fields) {
        const int col = ds.columnIndex(f);
        if (col >= 0 && ds.valueAt(row, col).toMoney().isNegative())
            return true;
    }
    return false;
}

// A missing column gives false instead of comparing an empty text.
bool textIs(const Dataset &ds, int row, const QString &field, const QString &text)
{
    const int col = ds.columnIndex(field);
    return col >= 0 && ds.valueAt(row, col).toText() == text;
}

// The predicate is moved into the lambda. An empty one leaves only the unaudited background, so
// the rule also works with no red condition.
RowStyleRule auditedList(std::function<bool(const Dataset &, int)> red)
{
    return [red = std::move(red)](const Dataset &ds, int row) {
        RowStyle s = unaudited(ds, row);
        if (red && red(ds, row))
            s.foreground = Red;
        return s;
    };
}

RowStyleRule redWhen(std::function<bool(const Dataset &, int)> red)
{
    return [red = std::move(red)](const Dataset &ds, int row) {
        RowStyle s;
        if (red(ds, row))
            s.foreground = Red;
        return s;
    };
}

} // namespace RowStyles

namespace {

// Matches the field name case-insensitively. It falls back to the field name itself when the table
// is unknown, the field is not in it, or its title is empty.
QString schemaTitle(const QString &table, const QString &field)
{
    if (const Schema::Table *t = Schema::table(table)) {
        for (const Schema::Field &f : t->fields)
            if (f.name.compare(field, Qt::CaseInsensitive) == 0)
                return f.title.isEmpty() ? field : f.title;
    }
    return field;
}

} // namespace

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent) : QAbstractTableModel(parent), m_ds(dataset)
{
    Q_ASSERT(dataset);
    connect(dataset, &Dataset::reset, this, &DatasetModel::onReset);
    connect(dataset, &Dataset::rowChanged, this, &DatasetModel::onRowChanged);
    connect(dataset, &Dataset::rowInserted, this, &DatasetModel::onRowInserted);
    connect(dataset, &Dataset::rowRemoved, this, &DatasetModel::onRowRemoved);
    rebuildColumns();
    // The row count is set here because rebuildColumns() does not set it. A closed dataset shows
    // no rows.
    m_rows = dataset->isOpen() ? dataset->recordCount() : 0;
}

void DatasetModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    // The given list is kept apart from m_columns so that a later dataset reset can rebuild from
    // it and resolve the source indexes against the new result.
    m_given = columns;
    rebuildColumns();
    endResetModel();
}

void DatasetModel::setFields(const QStringList &fields)
{
    QList<GridColumn> cols;
    for (const QString &f : fields)
        cols.append({f, schemaTitle(m_ds ? m_ds->table() : QString(), f)});
    setColumns(cols);
}

QString DatasetModel::field(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

int DatasetModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DatasetModel::isColumnVisible(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns[column].visible;
}

void DatasetModel::setColumnVisible(const QString &field, bool visible)
{
    // Both lists are updated so that the visibility survives a rebuild from m_given. Every
    // case-insensitive match changes, and the signal is emitted even when nothing matched.
    for (QList<GridColumn> *list : {&m_given, &m_columns})
        for (GridColumn &c : *list)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                c.visible = visible;
    emit columnVisibilityChanged();
}

void DatasetModel::setRowStyle(RowStyleRule rule)
{
    m_rule = std::move(rule);
    // Only the two colour roles can change with the rule, so only they are announced over the
    // whole grid. A grid with no rows or no columns emits nothing.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

void DatasetModel::rebuildColumns()
{
    m_columns = m_given;
    // With no given columns and an open dataset, every result column but id (in any case) is
    // shown. A closed dataset with no given columns leaves the model without columns.
    if (m_given.isEmpty() && m_ds && m_ds->isOpen()) {
        for (const QString &c : m_ds->columns())
            if (c.compare(QStringLiteral("id"), Qt::CaseInsensitive) != 0)
                m_columns.append({c, schemaTitle(m_ds->table(), c)});
    }
    // m_source stays parallel to m_columns: entry i is the dataset column of model column i, or -1
    // when the dataset is closed or lacks the field. A -1 entry makes that column's cells empty.
    m_source.clear();
    for (GridColumn &c : m_columns) {
        const int src = m_ds && m_ds->isOpen() ? m_ds->columnIndex(c.field) : -1;
        m_source.append(src);
    }
}

int DatasetModel::sourceRow(int row) const
{
    // During an insert at N, the dataset already holds the new row while views still see the old
    // rows, so model row N and every later row read dataset row +1. During a removal at 3, model
    // row 3 has no dataset row (-1, shown empty) and model row 5 reads dataset row 4.
    if (m_pendingInsert >= 0 && row >= m_pendingInsert)
        return row + 1;
    if (m_pendingRemove >= 0 && row >= m_pendingRemove)
        return row == m_pendingRemove ? -1 : row - 1;
    return row;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString DatasetModel::text(int row, int column) const
{
    if (!m_ds || column < 0 || column >= m_source.size())
        return {};
    const int r = sourceRow(row);
    const int src = m_source[column];
    if (r < 0 || src < 0)
        return {};
    const SqlValue &v = m_ds->valueAt(r, src);
    // Non-null cells of number columns are shown in Money's short form. A value that does not
    // convert to valid money falls back to its raw text.
    if (m_ds->isNumberColumn(src) && !v.isNull()) {
        const Money m = v.toMoney();
        return m.isValid() ? m.toShort() : v.toText();
    }
    return v.toText();
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_ds)
        return {};
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), col);
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = m_columns[col].alignment;
        // The horizontal and vertical parts are defaulted separately. A column that sets only
        // AlignTop still gets right or left by type, and one that sets only AlignRight still gets
        // AlignVCenter.
        if (!(a & Qt::AlignHorizontal_Mask)) {
            const int src = m_source[col];
            a |= (src >= 0 && m_ds->isNumberColumn(src)) ? Qt::AlignRight : Qt::AlignLeft;
        }
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return QVariant::fromValue(a);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // The rule is evaluated once per cell for each colour role. A row with no dataset
        // counterpart during an insert or removal gets no row style.
        const int r = sourceRow(index.row());
        RowStyle s;
        if (m_rule && r >= 0)
            s = m_rule(*m_ds, r);
        if (role == Qt::ForegroundRole)
            return s.foreground.isValid() ? QVariant(s.foreground) : QVariant();
        // A row background from the rule overrides the column's own background. The foreground has
        // no column fallback.
        if (s.background.isValid())
            return s.background;
        return m_columns[col].background.isValid() ? QVariant(m_columns[col].background) : QVariant();
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Row headers show 1-based row numbers.
        if (role == Qt::DisplayRole && section >= 0 && section < m_rows)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section].title;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::FontRole:
        // The title is bold only when the dataset's sort field names this column, compared
        // case-insensitively. An empty sort field gives no bold title.
        if (m_ds && !m_ds->sortField().isEmpty()
            && m_ds->sortField().compare(m_columns[section].field, Qt::CaseInsensitive) == 0) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void DatasetModel::onReset()
{
    beginResetModel();
    rebuildColumns();
    // The pending markers are cleared because a reset ends any insert or removal in progress.
    m_rows = m_ds && m_ds->isOpen() ? m_ds->recordCount() : 0;
    m_pendingInsert = m_pendingRemove = -1;
    endResetModel();
}

void DatasetModel::onRowChanged(int row)
{
    // Rows outside the current count are ignored, without a reset.
    if (row < 0 || row >= m_rows || m_columns.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DatasetModel::onRowInserted(int row)
{
    // A position beyond the end means the model has lost track, so the whole model resets instead.
    // Row equal to m_rows is a valid append.
    if (row < 0 || row > m_rows) {
        onReset();
        return;
    }
    // The marker is set only while beginInsertRows runs, because views may read data during its
    // about-to-insert notification. It is cleared before the count grows, so reads after that use
    // the new numbering directly.
    m_pendingInsert = row;
    beginInsertRows({}, row, row);
    m_pendingInsert = -1;
    ++m_rows;
    endInsertRows();
}

void DatasetModel::onRowRemoved(int row)
{
    // Removing a row the model does not have triggers a full reset.
    if (row < 0 || row >= m_rows) {
        onReset();
        return;
    }
    // Same pattern as insertion: the dataset has already dropped the row, so reads made during
    // beginRemoveRows are remapped, and the count drops after.
    m_pendingRemove = row;
    beginRemoveRows({}, row, row);
    m_pendingRemove = -1;
    --m_rows;
    endRemoveRows();
}
