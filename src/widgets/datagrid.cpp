/*
 * Binds a QTableView to a Dataset through a DatasetModel the grid creates and replaces. The view's
 * current row and the dataset's follow each other in both directions, with m_syncing breaking the
 * loop. At every model reset or visibility change the columns are resized. Widths the operator
 * drags are kept per lower-cased field in m_kept; they are read from LayoutStore once on the first
 * fit inside a "TF" window and saved back when the grid hides. A map shared by all grids picks one
 * grid per dataset to report open failures.
 */
#include "datagrid.h"

#include "db/dataset.h"
#include "layoutstore.h"
#include "look.h"
#include "core/session.h"
#include "msg.h"

#include <QGuiApplication>
#include <QHash>
#include <QHelpEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QToolTip>

namespace {

// The grid that reports a failed open of each query: the first one bound to
// it that still shows it.
QHash<const Dataset *, QPointer<DataGrid>> &reporters()
{
    // Keyed by dataset pointer. QPointer turns an entry into null when its grid is destroyed, so
    // another grid can take the dataset over.
    static QHash<const Dataset *, QPointer<DataGrid>> map;
    return map;
}

} // namespace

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
    // A width the operator drags stays.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int width) {
        // Resizes done by the grid itself (m_fitting) or without the left mouse button held are
        // not counted; only a mouse drag records a width.
        if (!m_fitting && m_model && (QGuiApplication::mouseButtons() & Qt::LeftButton))
            keepWidth(section, width);
    });
}

DataGrid::DataGrid(Dataset *dataset, QWidget *parent) : DataGrid(parent)
{
    setDataset(dataset);
}

void DataGrid::setDataset(Dataset *dataset)
{
    // Detaches from the old dataset first: its signals to this grid are cut, and the reporter slot
    // is given up only if this grid holds it.
    if (m_model) {
        if (Dataset *old = m_model->dataset()) {
            disconnect(old, nullptr, this, nullptr);
            if (reporters().value(old) == this)
                reporters().remove(old);
        }
        setModel(nullptr);
        m_model->deleteLater();
        m_model = nullptr;
    }
    if (!dataset)
        return;
    m_model = new DatasetModel(dataset, this);
    setModel(m_model);
    connect(dataset, &Dataset::currentChanged, this, &DataGrid::followDataset);
    connect(dataset, &Dataset::openFailed, this, &DataGrid::reportOpenFailure);
    // Becomes the reporter only when no live grid holds the slot for this dataset.
    if (!reporters().value(dataset))
        reporters().insert(dataset, this);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyVisibility);
    connect(m_model, &DatasetModel::columnVisibilityChanged, this, &DataGrid::applyVisibility);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { followView(current); });
    applyVisibility();
    // The selection is set to the dataset's current row at once, not at its next move.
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
    // New columns are sized afresh, but for the widths the operator dragged.
    m_dragged.clear();
    m_fitted.clear();
    for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it)
        m_dragged.insert(it.key());
    m_model->setColumns(columns);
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
    fitColumns();
    if (Dataset *ds = dataset())
        followDataset(ds->current());
}

int DataGrid::textWidth(const QString &text) const
{
    // The text and the cell's margins on both sides.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The advance of the text plus (focus frame margin + 1) on each side and 4 more pixels.
    return fontMetrics().horizontalAdvance(text) + 2 * margin + 4;
}

int DataGrid::titleWidth(int column) const
{
    if (!m_model)
        return 0;
    // Measured bold, as the title of the sorted column is drawn.
    QFont font = horizontalHeader()->font();
    font.setBold(true);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    // Four header margins are added; with a margin of 4 that is the bold advance + 16.
    return QFontMetrics(font).horizontalAdvance(m_model->headerData(column, Qt::Horizontal).toString()) + 4 * margin;
}

int DataGrid::fittedWidth(int column) const
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return 0;
    int width = titleWidth(column);
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // Measures at least FirstScreenRows rows, or the rows that fit the viewport plus one, but
    // never more than the model has. Example: a 400 px viewport with 20 px rows fits 20, so 21;
    // max(50, 21) = 50; a model of 30 rows then measures 30.
    const int rows = std::min(m_model->rowCount(), std::max(FirstScreenRows, viewport()->height() / rowHeight + 1));
    for (int r = 0; r < rows; ++r)
        width = std::max(width, textWidth(m_model->text(r, column).left(CapChars)));
    return width;
}

void DataGrid::keepWidth(int column, int width)
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return;
    // Fields are lower-cased here and in fitColumns(), so kept widths match whatever case the
    // columns use.
    const QString field = m_model->field(column).toLower();
    m_dragged.insert(field);
    m_kept.insert(field, width);
    if (columnWidth(column) != width) {
        // m_fitting marks the width as set by the grid, so the sectionResized handler does not
        // record it again.
        m_fitting = true;
        setColumnWidth(column, width);
        m_fitting = false;
    }
}

QString DataGrid::layoutKey() const
{
    // Walks from the grid up its parents and takes the first object name that starts with "TF".
    for (const QWidget *w = this; w; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("TF")))
            return w->objectName();
    return {};
}

// The widths the operator dragged in this window before, once.
void DataGrid::readLayout()
{
    if (m_layoutRead || !dataset())
        return;
    const QString key = layoutKey();
    if (key.isEmpty())
        return;
    // Set only once the key is known, so a grid not yet inside a "TF" window tries again at its
    // next fit.
    m_layoutRead = true;
    const QHash<QString, int> saved =
        LayoutStore::columnWidths(dataset()->connection(), Session::current().operatorName(), key);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        m_dragged.insert(it.key());
        m_kept.insert(it.key(), it.value());
    }
}

void DataGrid::hideEvent(QHideEvent *event)
{
    // Saves only when the operator dragged something; the widths go under this window's key for
    // the current operator.
    if (!m_kept.isEmpty() && dataset())
        LayoutStore::saveColumnWidths(dataset()->connection(), Session::current().operatorName(), layoutKey(), m_kept);
    QTableView::hideEvent(event);
}

void DataGrid::fitColumns()
{
    if (!m_model)
        return;
    readLayout();
    m_fitting = true;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString field = m_model->field(c).toLower();
        // Hidden columns keep whatever width they have.
        if (isColumnHidden(c))
            continue;
        if (m_dragged.contains(field)) {
            if (m_kept.contains(field) && columnWidth(c) != m_kept.value(field))
                setColumnWidth(c, m_kept.value(field));
            continue;
        }
        // Columns only grow, so that a narrower result does not make them jump.
        const int width = std::max(fittedWidth(c), m_fitted.value(field));
        m_fitted.insert(field, width);
        setColumnWidth(c, width);
    }
    m_fitting = false;
}

QString DataGrid::cellToolTip(const QModelIndex &index) const
{
    if (!m_model || !index.isValid())
        return {};
    const QString text = m_model->text(index.row(), index.column());
    // The text counts whole here, not cut to CapChars, so exactly the values that are cut off get
    // a tooltip.
    return textWidth(text) > columnWidth(index.column()) ? text : QString();
}

bool DataGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = cellToolTip(indexAt(help->pos()));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        // The tooltip event is consumed in every case, so the base class shows no tip of its own
        // over a cell that fits.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void DataGrid::reportOpenFailure(const QString &error)
{
    auto *ds = qobject_cast<Dataset *>(sender());
    if (!ds)
        return;
    // The slot goes to this grid when it is empty or its grid now shows another dataset. Every
    // other grid showing the same dataset returns here, so each failure is reported once.
    QPointer<DataGrid> &reporter = reporters()[ds];
    if (!reporter || reporter->dataset() != ds)
        reporter = this;
    if (reporter != this)
        return;
    Look::reportReadFailure(window(), error, ds->lastErrorKind(), ds);
}

void DataGrid::sortByTitle(int column)
{
    Dataset *ds = dataset();
    const QString field = m_model ? m_model->field(column) : QString();
    if (!ds || !ds->isOpen() || field.isEmpty() || ds->columnIndex(field) < 0)
        return;
    // Ascending by this field, compared without case, becomes descending; any other state becomes
    // ascending. Example: clicking `jg` three times gives ascending, descending, ascending.
    const bool ascendingNow = ds->sortField().compare(field, Qt::CaseInsensitive) == 0
                              && ds->sortOrder() == Qt::AscendingOrder;
    ds->sortBy(field, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DataGrid::followDataset(int row)
{
    // Setting the current index below fires currentRowChanged, and followView() would move the
    // dataset again; m_syncing stops that loop.
    if (m_syncing || !m_model)
        return;
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        // Keeps the column of the current cell, skipping hidden columns to the right; it stops at
        // the last column even if that one is hidden.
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
    // The clicked row is made current before the signal, so the row emitted is the one clicked; a
    // click below the rows leaves the current row as it was.
    if (idx.isValid() && ds)
        ds->moveTo(idx.row());
    emit rowDoubleClicked(ds && ds->isOpen() ? ds->current() : -1);
    event->accept();
}
