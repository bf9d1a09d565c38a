#include "listwindow.h"

#include "db/dataset.h"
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
    m_toolbar->addStretch(1);
    bar->setLayout(m_toolbar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_grid);
    layout->addWidget(m_split, 1);
    layout->addWidget(m_status);

    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_menu->actions().isEmpty())
            return;
        const QModelIndex idx = m_grid->indexAt(pos);
        if (idx.isValid() && m_ds)
            m_ds->moveTo(idx.row());
        m_menu->popup(m_grid->viewport()->mapToGlobal(pos));
    });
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
    m_toolbar->insertWidget(m_legendWidgets++, square);
    m_toolbar->insertWidget(m_legendWidgets++, legend);
    m_toolbar->insertSpacing(m_legendWidgets++, 12);
    return legend;
}

void ListWindow::setPanels(int count, const QList<int> &widths)
{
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
    setPanelText(panel, value.isValid() ? value.toShort() : QString());
}

void ListWindow::setCountPanel(int at, const QString &label)
{
    if (at < 0 || at + 1 >= m_panels.size())
        return;
    m_panels[at]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_panels[at]->setText(label);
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
    const bool deleted = Look::confirmDelete(this, *m_ds, question);
    showCount();
    return deleted;
}

void ListWindow::setSideWidget(QWidget *widget)
{
    m_split->insertWidget(0, widget);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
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
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_closesDataset && m_ds)
        m_ds->close();
}
