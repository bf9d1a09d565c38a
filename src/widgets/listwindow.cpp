/*
 * Implements the list window shown inside the main window: a toolbar of legends and buttons, two
 * hidden bands, a splitter holding the grid, and a status bar of panels. The window remembers the
 * query it last saw run. onReset records a new statement as the base, and reread runs that base
 * again, widened by pinned saved ids through ListQuery::withIds. While a reread runs, m_rereading
 * makes onReset ignore resets. onChanged chooses between rereading and showing the stale band. The
 * row actions all begin with requireRows, which itself begins with requireOpen.
 */
#include "listwindow.h"

#include "db/changes.h"
#include "db/dataset.h"
#include "listquery.h"
#include "look.h"
#include "msg.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

ListWindow::ListWindow(Dataset *dataset, QWidget *parent)
    : QWidget(parent), m_ds(dataset), m_grid(new DataGrid(dataset, this)), m_split(new QSplitter(this)),
      m_toolbar(new QHBoxLayout),
      m_status(new QStatusBar(this)), m_menu(new QMenu(this))
{
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFrameShape(QFrame::StyledPanel);
    m_toolbar->setContentsMargins(4, 2, 4, 2);
    m_toolbar->setSpacing(2);
    // The stretch is added first and stays last, because addButton and addLegend insert before it
    // by index rather than appending.
    m_toolbar->addStretch(1);
    bar->setLayout(m_toolbar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);

    // A band above the grid: a line of text on a colour.
    const auto band = [this, layout](const QString &name, const char *colour, QWidget *content) {
        auto *frame = new QFrame(this);
        frame->setObjectName(name);
        // The selector names the frame by objectName, so the background does not cascade to the
        // labels (themselves QFrames) inside.
        frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(name, QLatin1String(colour)));
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(6, 2, 6, 2);
        content->setParent(frame);
        row->addWidget(content);
        row->addStretch(1);
        frame->hide();
        // Bands are created hidden and laid out in creation order under the toolbar: the refresh
        // band above the saved-row band, both above the splitter.
        layout->addWidget(frame);
        return frame;
    };
    // "数据已更新": the data of a long list changed; the operator re-reads.
    auto *stale = new QWidget;
    auto *staleRow = new QHBoxLayout(stale);
    staleRow->setContentsMargins(0, 0, 0, 0);
    staleRow->addWidget(new QLabel(QStringLiteral("数据已更新"), stale));
    auto *refresh = new QPushButton(QStringLiteral("刷新"), stale);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setFocusPolicy(Qt::NoFocus);
    connect(refresh, &QPushButton::clicked, this, &ListWindow::reread);
    staleRow->addWidget(refresh);
    m_refreshBar = band(QStringLiteral("refreshBar"), "#fff4c2", stale);
    // Says why a row outside the query's conditions is shown.
    auto *savedNote = new QLabel(savedOutsideText());
    savedNote->setObjectName(QStringLiteral("savedNote"));
    m_savedBar = band(QStringLiteral("savedBar"), "#dcefff", savedNote);

    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_grid);
    layout->addWidget(m_split, 1);
    layout->addWidget(m_status);

    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // An empty menu shows nothing; otherwise a right-click first makes the row under the
        // pointer current, so the actions apply to that row.
        if (m_menu->actions().isEmpty())
            return;
        const QModelIndex idx = m_grid->indexAt(pos);
        if (idx.isValid() && m_ds)
            m_ds->moveTo(idx.row());
        m_menu->popup(m_grid->viewport()->mapToGlobal(pos));
    });

    // Every window listens to the shared change hub; onChanged filters the changes by source
    // table.
    connect(&Changes::hub(), &Changes::changed, this, &ListWindow::onChanged);
    if (m_ds) {
        connect(m_ds, &Dataset::reset, this, &ListWindow::onReset);
        // Calling onReset once records a query that is already open when the window is built as
        // its base.
        onReset();
    }
}

ListWindow::~ListWindow() = default;

QToolButton *ListWindow::addButton(const QString &name, const QString &caption)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(56);
    // Only SB100 is wired here; every other button is wired by the caller.
    if (name == QLatin1String("SB100"))
        connect(b, &QToolButton::clicked, this, &ListWindow::closeWindow);
    // Legends first, then the buttons, then the stretch.
    m_toolbar->insertWidget(m_legendWidgets + m_toolbarButtons++, b);
    return b;
}

QToolButton *ListWindow::button(const QString &name) const
{
    return findChild<QToolButton *>(name);
}

void ListWindow::addToolbarWidget(QWidget *widget)
{
    // Appended after the stretch, so these widgets sit at the right end of the toolbar.
    m_toolbar->addWidget(widget);
}

QLabel *ListWindow::addLegend(const QString &text, const QColor &colour)
{
    auto *square = new QLabel(this);
    square->setFixedSize(14, 14);
    square->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2;")
                              .arg(colour.name(), colour.darker(160).name()));
    auto *legend = new QLabel(text, this);
    legend->setObjectName(QStringLiteral("Label1"));
    // Each legend takes three slots (square, text, 12-pixel gap) at the end of the legends, which
    // pushes the buttons right.
    m_toolbar->insertWidget(m_legendWidgets++, square);
    m_toolbar->insertWidget(m_legendWidgets++, legend);
    m_toolbar->insertSpacing(m_legendWidgets++, 12);
    return legend;
}

void ListWindow::setPanels(int count, const QList<int> &widths)
{
    // The old panels are removed and deleted, so a second call replaces the whole set.
    for (QLabel *l : m_panels) {
        m_status->removeWidget(l);
        delete l;
    }
    m_panels.clear();
    for (int i = 0; i < count; ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("Panel%1").arg(i));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        const bool fixed = i < widths.size() && widths[i] > 0;
        if (fixed)
            l->setFixedWidth(widths[i]);
        else
            l->setMinimumWidth(80);
        // Only the last panel stretches, and only if it has no fixed width: count 3 with widths
        // {100, 0} gives a fixed 100, then two panels of at least 80, the third one stretching.
        m_status->addWidget(l, i == count - 1 && !fixed ? 1 : 0);
        m_panels.append(l);
    }
}

void ListWindow::setPanelText(int panel, const QString &text)
{
    if (panel >= 0 && panel < m_panels.size())
        m_panels[panel]->setText(text);
}

void ListWindow::setPanelMoney(int panel, Money value)
{
    // An invalid amount blanks the panel.
    setPanelText(panel, value.isValid() ? value.toShort() : QString());
}

void ListWindow::setCountPanel(int at, const QString &label)
{
    // The label panel and the number panel after it must both exist: with 3 panels, at may be 0 or
    // 1.
    if (at < 0 || at + 1 >= m_panels.size())
        return;
    m_panels[at]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_panels[at]->setText(label);
    // The changed signal is connected only on the first call, while m_countPanel is still -1;
    // later calls just move the number panel.
    if (m_countPanel < 0 && m_ds)
        connect(m_ds, &Dataset::changed, this, &ListWindow::showCount);
    m_countPanel = at + 1;
    showCount();
}

void ListWindow::showCount()
{
    if (m_countPanel >= 0)
        setPanelText(m_countPanel, m_ds && m_ds->isOpen() ? QString::number(m_ds->recordCount()) : QString());
}

bool ListWindow::deleteCurrent(const QString &question, const QString &emptyText)
{
    if (!requireRows(emptyText))
        return false;
    // The count and the totals are refreshed even when the operator declined or the delete failed.
    const bool deleted = Look::confirmDelete(this, *m_ds, question);
    showCount();
    recount();
    return deleted;
}

bool ListWindow::removeCurrent(const QString &question, const std::function<QString(qint64)> &rule,
                               const QString &emptyText)
{
    if (!requireRows(emptyText))
        return false;
    if (!Msg::ask(this, question))
        return false;
    // An empty text from the rule counts as success and is followed by a re-read of the base
    // query.
    const QString error = rule(m_ds->id());
    if (!error.isEmpty()) {
        Msg::warn(this, error);
        return false;
    }
    reread();
    return true;
}

bool ListWindow::unauditCurrent(const std::function<bool()> &isUnaudited,
                                const std::function<QString(qint64)> &rule)
{
    if (!requireRows(QStringLiteral("没有数据可反审，请先查询！")))
        return false;
    if (isUnaudited()) {
        Msg::warn(this, QStringLiteral("数据已经反审！"));
        return false;
    }
    if (!Msg::ask(this, QStringLiteral("确定要反审么？")))
        return false;
    // The id is taken before the rule runs, so the same row can be found again after the re-read.
    const qint64 id = m_ds->id();
    const QString error = rule(id);
    if (!error.isEmpty()) {
        Msg::warn(this, error);
        return false;
    }
    reread();
    m_ds->locate(QStringLiteral("id"), id);
    return true;
}

bool ListWindow::requireUnaudited(const std::function<bool()> &isUnaudited, const QString &emptyText)
{
    if (!requireRows(emptyText))
        return false;
    if (isUnaudited())
        return true;
    Msg::warn(this, QStringLiteral("审核数据不可修改，请先反审！"));
    return false;
}

// ---------------------------------------------------------------- following the data

namespace {
// A single limit shared by every list window; setRereadLimit changes it for all of them.
int g_rereadLimit = 10000;
}

int ListWindow::rereadLimit()
{
    return g_rereadLimit;
}

void ListWindow::setRereadLimit(int rows)
{
    g_rereadLimit = rows;
}

QStringList ListWindow::sourceTables() const
{
    // Tables named explicitly replace the dataset's own table rather than adding to it.
    if (!m_sources.isEmpty())
        return m_sources;
    if (m_ds && !m_ds->table().isEmpty())
        return {m_ds->table()};
    return {};
}

void ListWindow::recount()
{
    if (m_recount)
        m_recount();
}

bool ListWindow::isStale() const
{
    // The refresh band's visibility serves as the stale flag; isHidden keeps the answer right even
    // while the window itself is not shown.
    return !m_refreshBar->isHidden();
}

void ListWindow::onChanged(const Change &change)
{
    // Changes are ignored while the query is closed or in any state other than Browse, so a
    // re-read does not run in the middle of an edit.
    if (!m_ds || !m_ds->isOpen() || m_ds->state() != Dataset::State::Browse)
        return;
    if (!change.touchesAny(sourceTables()))
        return;
    // Large lists only show the band and leave the re-read to the operator: with the limit at
    // 10000, a list of 10001 rows shows the band.
    if (m_ds->recordCount() > g_rereadLimit) {
        m_refreshBar->show();
        return;
    }
    reread();
}

void ListWindow::onReset()
{
    // Resets raised while reread runs are ignored; reread records the shown statement itself.
    if (m_rereading || !m_ds)
        return;
    if (!m_ds->isOpen()) {
        // A closed query stays closed; the next query starts afresh.
        forgetQuery();
        return;
    }
    // The comparison is with the shown statement rather than the base, so the window's own widened
    // run counts as the same query.
    const bool sameStatement = m_ds->sql() == m_shownSql && m_ds->bindings() == m_shownBindings;
    if (sameStatement) {
        // A new sort keeps the stale band, since sorting alone does not make the rows fresh; any
        // other rerun of the same statement hides it.
        const bool sorted = !m_ds->sortField().isEmpty()
                            && (m_ds->sortField() != m_sortField || m_ds->sortOrder() != m_sortOrder);
        m_sortField = m_ds->sortField();
        m_sortOrder = m_ds->sortOrder();
        // Run again by the window itself: the rows are fresh.
        if (!sorted)
            m_refreshBar->hide();
        return;
    }
    // A new query: its statement is the one to run again.
    forgetQuery();
    m_baseSql = m_shownSql = m_ds->sql();
    m_baseBindings = m_shownBindings = m_ds->bindings();
    m_baseNumberColumns = m_ds->numberColumns();
    m_sortField = m_ds->sortField();
    m_sortOrder = m_ds->sortOrder();
}

void ListWindow::forgetQuery()
{
    m_baseSql.clear();
    m_baseBindings.clear();
    m_baseNumberColumns.clear();
    m_shownSql.clear();
    m_shownBindings.clear();
    m_pinned.clear();
    m_sortField.clear();
    m_refreshBar->hide();
    m_savedBar->hide();
}

void ListWindow::reread()
{
    m_refreshBar->hide();
    if (!m_ds || !m_ds->isOpen() || m_baseSql.isEmpty())
        return;
    Dataset &q = *m_ds;
    // The id is kept only when there is a current row and an id column; otherwise -1 makes the row
    // number the fallback.
    const qint64 keepId = q.current() >= 0 && q.columnIndex(QStringLiteral("id")) >= 0 ? q.id() : -1;
    const int keepRow = q.current();
    const int vScroll = m_grid->verticalScrollBar()->value();
    const int hScroll = m_grid->horizontalScrollBar()->value();
    const QString sortField = q.sortField();
    const Qt::SortOrder sortOrder = q.sortOrder();

    Bindings bindings = m_baseBindings;
    QString sql = m_baseSql;
    // When withIds gives an empty text, the base statement runs alone with the base bindings, and
    // the pinned rows are not shown.
    if (!m_pinned.isEmpty()) {
        const QString withRows = ListQuery::withIds(m_baseSql, bindings, m_pinned);
        if (withRows.isEmpty())
            bindings = m_baseBindings;
        else
            sql = withRows;
    }
    // Set before close, so any reset raised during close, open or sort is ignored by onReset.
    m_rereading = true;
    q.freeze();
    q.close();
    bool ok = q.setStatement(sql, bindings, m_baseNumberColumns) && q.open();
    if (ok) {
        if (!sortField.isEmpty())
            q.sortBy(sortField, sortOrder);
        // The row is kept by id first; failing that, by position clamped into range, so row 40 of
        // a list now 25 rows long becomes row 24.
        if (!(keepId >= 0 && q.locate(QStringLiteral("id"), keepId)) && !q.isEmpty() && keepRow >= 0)
            q.moveTo(std::clamp(keepRow, 0, q.recordCount() - 1));
    }
    // The shown statement and sort are recorded before thaw and before m_rereading clears, so that
    // onReset recognises a later reset of this statement.
    m_shownSql = q.sql();
    m_shownBindings = q.bindings();
    m_sortField = q.sortField();
    m_sortOrder = q.sortOrder();
    q.thaw();
    m_rereading = false;
    if (!ok) {
        // The grid reports the failed read; nothing is left to follow.
        forgetQuery();
        return;
    }
    showCount();
    recount();
    // Scroll bars are set once the rows and the current row are in place; setValue clamps each
    // value to the new range.
    m_grid->verticalScrollBar()->setValue(vScroll);
    m_grid->horizontalScrollBar()->setValue(hScroll);
}

void ListWindow::showSavedRow(QWidget *opener, Dataset &q, qint64 id)
{
    auto *list = qobject_cast<ListWindow *>(opener);
    // Only the list showing this same dataset can pin the row; for any other opener the query is
    // refreshed and moved to the id, which may not be found.
    if (list && list->dataset() == &q) {
        list->showSaved(id);
        return;
    }
    if (q.isOpen()) {
        q.refresh();
        q.locate(QStringLiteral("id"), id);
    }
}

void ListWindow::showSaved(qint64 id)
{
    if (!m_ds)
        return;
    // What is gathered goes to every list now, this one included.
    Changes::hub().flush();
    reread();
    // When the row already falls within the conditions, the first re-read suffices; a closed query
    // stops here.
    if (!m_ds->isOpen() || m_ds->locate(QStringLiteral("id"), id))
        return;
    // Otherwise the id is pinned and a second re-read widens the statement to include it, for
    // example with "or id in (:shown_row0)".
    if (!m_pinned.contains(id))
        m_pinned.append(id);
    reread();
    if (m_ds->locate(QStringLiteral("id"), id))
        m_savedBar->show();
    else
        m_pinned.removeAll(id); // a statement the kit cannot widen
}

void ListWindow::setSideWidget(QWidget *widget)
{
    m_split->insertWidget(0, widget);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // The initial split is 160 to 800 pixels, and only the grid grows as the window widens.
    m_split->setSizes({160, 800});
}

QString ListWindow::panelText(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

QAction *ListWindow::addPopupAction(const QString &name, const QString &caption)
{
    auto *a = m_menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

bool ListWindow::requireOpen()
{
    if (m_ds && m_ds->isOpen())
        return true;
    // A list closed by a failed read says why, not that nobody queried.
    if (m_ds && m_ds->lastErrorKind() != Connection::Error::None)
        Look::reportReadFailure(this, *m_ds);
    else
        Msg::warn(this, notOpenText());
    return false;
}

bool ListWindow::requireRows(const QString &emptyText)
{
    if (!requireOpen())
        return false;
    if (!m_ds->isEmpty())
        return true;
    Msg::warn(this, emptyText);
    return false;
}

void ListWindow::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape is taken; clicking SB100 runs closeWindow as well as any handler the
    // caller connected.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (QToolButton *b = button(QStringLiteral("SB100")))
            b->click();
        else
            closeWindow();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ListWindow::closeWindow()
{
    // Inside the main window the frame closes, and with it this window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void ListWindow::closeEvent(QCloseEvent *event)
{
    // The base handler accepts the event; the query is closed only if the event is still accepted
    // and setClosesDataset left closing on.
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_closesDataset && m_ds)
        m_ds->close();
}
