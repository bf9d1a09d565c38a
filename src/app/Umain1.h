#pragma once

#include "widgets/mdichildren.h"
#include "widgets/modal.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TFdaohang1;

// The main window: the frame of the whole program. Its menu, toolbar and
// navigation chart open every business window inside its child-window area.
// It keeps the state of a working day in three hidden texts that other
// windows read through `Fmain1`.
class TFmain1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFmain1(QWidget *parent = nullptr);
    ~TFmain1() override;

    // What the session holds, shown (and read by tests) as hidden texts.
    // The current operator's name (`yhsz`.`yhmc`), set at the first showing.
    QLabel *STyhm = nullptr;
    // "归零" or "不归零": may the stock list reset stock.
    QLabel *STkcsc = nullptr;
    // "显示价格" or "不显价格": may the stock list show stock prices.
    QLabel *STkcjg = nullptr;

    QMdiArea *mdiArea() const { return m_mdi; }
    // A menu item by its name ("N201"), or nullptr.
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QMenu *menu(const QString &name) const { return m_menus.value(name); }
    QLabel *statusPanel(int index) const;
    QToolButton *toolButton(const QString &name) const;

    // Shows the shop's name in the caption and its telephone in the status
    // bar, as `ATdanwei1` holds them.
    void showShop();

    // Clicks a menu item, as the toolbar and the navigation chart do: nothing
    // happens when the item is disabled or not part of the program.
    void choose(const QString &name);

    // The child window of class T: the open one brought to the front, or a
    // new one made by `create`.
    template <class T>
    T *openChild(const std::function<T *()> &create = [] { return new T; })
    {
        return MdiChildren::activateOrCreate<T>(m_mdi, create);
    }

    // The shop's folder (a manual of the shop's own there is shown first);
    // the one of core/shopfolder.h unless set.
    QString programFolder() const;
    void setProgramFolder(const QString &folder) { m_folder = folder; }

    // "现在时刻：2012年09月13日 星期四 10时05分09秒".
    static QString clockText(const QDateTime &moment);
    // The desktop calculator programs looked for on the PATH, in this order.
    static QStringList calculatorPrograms();

    // Menu commands.
    void lockScreen();
    void changeMyPassword();
    void showNavigationChart();
    void startCalculator();
    // "使用说明": the manual in a window of its own.
    void showManual();
    // Ends the program without the exit question.
    void endProgram();

    // Tells the other programs on the same data that this one still runs,
    // and who works at it (every Tills::HeartbeatInterval, by `Timer2`).
    void heartbeat();

    // Shows the session the login started: the operator's name, the menu
    // items the operator's permissions enable, the two stock settings.
    // Done at the first showing.
    void showSession();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void tick();
    // The program lets go of the data: its row of running programs goes,
    // the connection closes.
    void leaveData();

    QMdiArea *m_mdi = nullptr;
    QToolBar *m_toolbar = nullptr;
    QTimer *m_timer = nullptr;
    QTimer *m_heartbeat = nullptr;
    QList<QLabel *> m_panels;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QString m_folder;
    bool m_sessionStarted = false;
    bool m_ending = false;
};

// The one main window of the running program.
extern TFmain1 *Fmain1;

// Menu actions for the rows of the menu table (menutable.cpp).
// Opens the child window T by the activate-or-create rule.
template <class T>
std::function<void(TFmain1 &)> childWindow()
{
    return [](TFmain1 &m) { m.openChild<T>(); };
}
// Runs the dialog T (made with the main window as parent) modally.
template <class T>
std::function<void(TFmain1 &)> modalDialog()
{
    return [](TFmain1 &m) {
        T dialog(&m);
        Modal::exec(dialog);
    };
}
