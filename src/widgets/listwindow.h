#pragma once

#include "datagrid.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "db/dataset.h"
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolButton;

// The list window shown as a child of the main window: a toolbar of buttons
// created by name (`SB44` "新增" ...), a read-only grid on a shared query, and
// a status bar of text panels. Escape clicks `SB100` (or closes the window
// when there is none). Closing the window closes its shared query.
class ListWindow : public QWidget
{
    Q_OBJECT
public:
    // A list opens at a working size inside the main window.
    QSize sizeHint() const override { return {960, 540}; }
    explicit ListWindow(Dataset *dataset, QWidget *parent = nullptr);
    ~ListWindow() override;

    Dataset *dataset() const { return m_ds; }
    DataGrid *grid() const { return m_grid; }

    // Adds a toolbar button with objectName `name`; buttons appear in the
    // order they are added. `SB100` closes the window.
    QToolButton *addButton(const QString &name, const QString &caption);
    QToolButton *button(const QString &name) const;
    // Puts a widget of the window's own on the toolbar (a colour legend).
    void addToolbarWidget(QWidget *widget);
    // A red square with a legend, as the lists show for red rows.
    // A legend at the left of the toolbar: a square of the rows' colour and
    // its text. Returns the text's label.
    QLabel *addLegend(const QString &text, const QColor &colour = Qt::red);
    QLabel *addRedLegend(const QString &text) { return addLegend(text, Qt::red); }

    // The status bar: `count` panels with optional fixed widths in pixels.
    void setPanels(int count, const QList<int> &widths = {});
    void setPanelText(int panel, const QString &text);
    QString panelText(int panel) const;
    // A total as the status bar shows it: the shortest form of the amount.
    void setPanelMoney(int panel, Money value);
    // The count of the rows shown: panel `at` holds `label` ("厂商数："),
    // right-aligned, and panel `at` + 1 the number of rows, following every
    // query, add, delete and import (empty while the query is closed).
    void setCountPanel(int at, const QString &label);
    void showCount();
    QStatusBar *statusBar() const { return m_status; }

    // A widget left of the grid (the category tree), with a splitter between.
    void setSideWidget(QWidget *widget);

    // The pop-up menu of the grid; actions appear in the order added.
    QAction *addPopupAction(const QString &name, const QString &caption);
    QMenu *popupMenu() const { return m_menu; }

    // The checks that start most buttons. Each shows its warning and returns
    // false when the query is closed or, for requireRows, holds no row.
    bool requireOpen();
    bool requireRows(const QString &emptyText = QStringLiteral("没有数据可修改，请先查询！"));

    static QString notOpenText() { return QStringLiteral("数据表未打开，请先查询！"); }

    // "删除": with rows shown, asks `question` and deletes the current row
    // (the engine's text when that fails); the count follows. True when the
    // row was deleted.
    bool deleteCurrent(const QString &question,
                       const QString &emptyText = QStringLiteral("没有数据可删除，请先查询！"));

    // Closes the window (and its frame inside the main window).
    void closeWindow();

    // Whether closing the window closes the query (on by default).
    void setClosesDataset(bool on) { m_closesDataset = on; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<Dataset> m_ds;
    DataGrid *m_grid;
    QSplitter *m_split;
    QHBoxLayout *m_toolbar;
    int m_toolbarButtons = 0;
    int m_legendWidgets = 0;
    QStatusBar *m_status;
    QList<QLabel *> m_panels;
    QMenu *m_menu;
    bool m_closesDataset = true;
    int m_countPanel = -1;
};
