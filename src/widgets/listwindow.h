#pragma once

#include "datagrid.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "db/dataset.h"
struct Change;
class QAction;
class QFrame;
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
//
// A list follows the data: when a commit (of this program or, through the
// change watch, of another) touches a table the list reads, the list runs its
// query again with the same conditions, then its recount (the totals of its
// status panels), keeping the current row by id, the scroll position and the
// sort. A list of more than rereadLimit() rows shows the bar "数据已更新" with
// "刷新" instead. A closed query stays closed.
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

    // "删除" of a document list: with rows shown, asks `question` and runs
    // `rule` on the current row's id (the rule decides from the database
    // whether the row may go: an audited document may not); shows the rule's
    // error (an empty text is success), else re-reads. True when deleted.
    bool removeCurrent(const QString &question, const std::function<QString(qint64)> &rule,
                       const QString &emptyText = QStringLiteral("没有数据可删除，请先查询！"));

    // "反审": with rows shown, says "数据已经反审！" when `isUnaudited` holds
    // for the current row, asks "确定要反审么？" and runs `rule` on the row's
    // id; shows the rule's error (an empty text is success), else re-reads
    // keeping the row. True when the row was un-audited.
    bool unauditCurrent(const std::function<bool()> &isUnaudited, const std::function<QString(qint64)> &rule);
    // "修改" of a list with audit marks: with rows shown (`emptyText`), says
    // "审核数据不可修改，请先反审！" unless `isUnaudited` holds for the current row.
    bool requireUnaudited(const std::function<bool()> &isUnaudited,
                          const QString &emptyText = QStringLiteral("没有数据可修改，请先查询！"));
    // "打印": the query open and holding rows, else its warning.
    bool requirePrintable(const QString &emptyText = QStringLiteral("没有数据可打印，请先查询！"))
    {
        return requireRows(emptyText);
    }

    // ---- following the data

    // The tables whose changes make the list re-read (its dataset's table by
    // default; a list whose statement joins or sums other tables names them).
    void setSourceTables(const QStringList &tables) { m_sources = tables; }
    QStringList sourceTables() const;
    // What the window does after its query ran again: its totals and other
    // status panels (the count panel follows by itself).
    void setRecount(std::function<void()> recount) { m_recount = std::move(recount); }
    void recount();
    // Runs the current query again now (same conditions, with the rows shown
    // because they were just saved), then the recount; keeps the current row
    // by id, the scroll position and the sort. Hides the bar "数据已更新".
    void reread();
    // A row just saved by the window's own dialog: re-reads and makes it the
    // current row. A row outside the query's conditions is added to the rows
    // shown (and so to the totals of the rows) and the note
    // savedOutsideText() says why, until the next query.
    void showSaved(qint64 id);
    // After a dialog opened by `opener` saved the row `id` of `q`: the list
    // shows it (showSaved) when the opener is the list of `q`; else an open
    // `q` is run again and goes to the row.
    static void showSavedRow(QWidget *opener, Dataset &q, qint64 id);
    const QList<qint64> &savedOutside() const { return m_pinned; }
    static QString savedOutsideText() { return QStringLiteral("已显示刚保存的记录（不在查询范围内）"); }
    // Whether the bar "数据已更新" is shown.
    bool isStale() const;
    // Over this many rows a change shows the bar instead of re-reading.
    static int rereadLimit();
    static void setRereadLimit(int rows);

    // Closes the window (and its frame inside the main window).
    void closeWindow();

    // Whether closing the window closes the query (on by default).
    void setClosesDataset(bool on) { m_closesDataset = on; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onChanged(const Change &change);
    void onReset();
    void forgetQuery();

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

    QStringList m_sources;
    std::function<void()> m_recount;
    QFrame *m_refreshBar;
    QFrame *m_savedBar;
    // The query as the window last ran it, and the rows added to it.
    QString m_baseSql;
    Bindings m_baseBindings;
    QStringList m_baseNumberColumns;
    QString m_shownSql;
    Bindings m_shownBindings;
    QList<qint64> m_pinned;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_rereading = false;
};
