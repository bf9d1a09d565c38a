#include "datagrid.h"

#include "db/dataset.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setSortingEnabled(false);
    setAlternatingRowColors(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    // Selected rows would otherwise turn every title bold.
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setResizeContentsPrecision(200);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_titleSort)
            sortByTitle(section);
    });
}

DataGrid::DataGrid(Dataset *dataset, QWidget *parent) : DataGrid(parent)
{
    setDataset(dataset);
}

void DataGrid::setDataset(Dataset *dataset)
{
    if (m_model) {
        if (Dataset *old = m_model->dataset())
            disconnect(old, nullptr, this, nullptr);
        setModel(nullptr);
        m_model->deleteLater();
        m_model = nullptr;
    }
    if (!dataset)
        return;
    m_model = new DatasetModel(dataset, this);
    setModel(m_model);
    connect(dataset, &Dataset::currentChanged, this, &DataGrid::followDataset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyVisibility);
    connect(m_model, &DatasetModel::columnVisibilityChanged, this, &DataGrid::applyVisibility);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { followView(current); });
    applyVisibility();
    followDataset(dataset->current());
}

Dataset *DataGrid::dataset() const
{
    return m_model ? m_model->dataset() : nullptr;
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    if (!m_model)
        return;
    m_model->setColumns(columns);
    // Widths once, so that a new query keeps what the operator dragged.
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].width > 0)
            setColumnWidth(c, columns[c].width);
}

void DataGrid::setFields(const QStringList &fields)
{
    if (m_model)
        m_model->setFields(fields);
}

void DataGrid::setRowStyle(RowStyleRule rule)
{
    if (m_model)
        m_model->setRowStyle(std::move(rule));
}

void DataGrid::setFieldVisible(const QString &field, bool visible)
{
    if (m_model)
        m_model->setColumnVisible(field, visible);
}

void DataGrid::applyVisibility()
{
    if (!m_model)
        return;
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnHidden(c, !m_model->isColumnVisible(c));
    if (Dataset *ds = dataset())
        followDataset(ds->current());
}

void DataGrid::fitColumns()
{
    if (!m_model)
        return;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->columns()[c].width <= 0 && !isColumnHidden(c))
            resizeColumnToContents(c);
}

void DataGrid::sortByTitle(int column)
{
    Dataset *ds = dataset();
    const QString field = m_model ? m_model->field(column) : QString();
    if (!ds || !ds->isOpen() || field.isEmpty() || ds->columnIndex(field) < 0)
        return;
    const bool ascendingNow = ds->sortField().compare(field, Qt::CaseInsensitive) == 0
                              && ds->sortOrder() == Qt::AscendingOrder;
    ds->sortBy(field, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DataGrid::followDataset(int row)
{
    if (m_syncing || !m_model)
        return;
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        int col = currentIndex().isValid() ? currentIndex().column() : 0;
        while (col < m_model->columnCount() - 1 && isColumnHidden(col))
            ++col;
        const QModelIndex idx = m_model->index(row, col);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    }
    m_syncing = false;
}

void DataGrid::followView(const QModelIndex &current)
{
    if (m_syncing || !current.isValid())
        return;
    if (Dataset *ds = dataset()) {
        m_syncing = true;
        ds->moveTo(current.row());
        m_syncing = false;
    }
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Dataset *ds = dataset();
        emit enterPressed(ds && ds->isOpen() ? ds->current() : -1);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click below the last row acts on the current row, as on a row;
    // the window decides what an empty list means.
    const QModelIndex idx = indexAt(event->position().toPoint());
    Dataset *ds = dataset();
    if (idx.isValid() && ds)
        ds->moveTo(idx.row());
    emit rowDoubleClicked(ds && ds->isOpen() ? ds->current() : -1);
    event->accept();
}
