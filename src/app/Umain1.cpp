/*
 * Builds and runs the program's main window: menus from MenuTable, a toolbar that mirrors six menu
 * items, a four-panel status bar, a one-second clock and a presence heartbeat. Every menu item
 * carries a row name, and triggering it, clicking its toolbar button or choosing it in the
 * navigation chart all look the row up again and run its action on this window. At the first
 * showing showSession fills the hidden session labels, enables gated items by the operator's
 * permissions, announces presence and may open the birthday reminder. closeEvent asks, closes the
 * child windows, offers a backup and calls leaveData; endProgram skips the questions through
 * m_ending.
 */
#include "Umain1.h"

#include "Udaohang1.h"
#include "Ulikai1.h"
#include "Usysm1.h"
#include "admin/Ubeifen1.h"
#include "admin/Utixing1.h"
#include "admin/Utjyh1.h"
#include "admin/birthdays.h"
#include "menutable.h"

#include "core/clock.h"
#include "core/shopfolder.h"
#include "core/session.h"
#include "db/datamodule.h"
#include "db/tills.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

// Set by the constructor; the destructor clears it only while it still points at that window.
TFmain1 *Fmain1 = nullptr;

namespace {

const QString ProductLine = QStringLiteral("Darudov软件__美容美发版");

// One toolbar button: its object name, caption, tooltip, the menu item name it clicks, and its
// icon resource.
struct ToolButtonRow
{
    const char *name;
    const char *caption;
    const char *hint;
    const char *item;
    const char *picture;
};

const ToolButtonRow toolButtons[] = {
    {"SpeedButton1", "厂商资料", "厂商资料", "N202", ":/images/tb_ghs.png"},
    {"SpeedButton2", "会员资料", "会员资料", "N203", ":/images/tb_kh.png"},
    {"SpeedButton3", "商品资料", "商品资料", "N201", ":/images/tb_sp.png"},
    {"SpeedButton4", "采购商品", "采购管理", "N301", ":/images/tb_cg.png"},
    {"SpeedButton5", "会员消费", "会员消费", "N302", ":/images/tb_xs.png"},
    {"SpeedButton6", "积分兑换", "积分兑换赠品", "N306", ":/images/tb_dui.png"},
};

} // namespace

TFmain1::TFmain1(QWidget *parent) : QMainWindow(parent)
{
    // Set before anything is built, so other windows can reach this one through Fmain1.
    Fmain1 = this;
    setObjectName(QStringLiteral("TFmain1"));
    setWindowIcon(QIcon(QStringLiteral(":/images/app.png")));

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    m_mdi->setBackground(QColor(128, 128, 128));
    setCentralWidget(m_mdi);

    // The state of the working day, kept out of sight.
    auto hidden = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        l->hide();
        return l;
    };
    STyhm = hidden("STyhm");
    STkcsc = hidden("STkcsc");
    STkcjg = hidden("STkcjg");

    // Order matters: the toolbar looks up actions that buildMenus made, and showShop writes to a
    // status panel that buildStatusBar made.
    buildMenus();
    buildToolbar();
    buildStatusBar();
    showShop();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TFmain1::tick);
    m_timer->start();
    // One tick at once, so the clock panel is not blank for the first second.
    tick();

    m_heartbeat = new QTimer(this);
    m_heartbeat->setObjectName(QStringLiteral("Timer2"));
    m_heartbeat->setInterval(Tills::HeartbeatInterval);
    connect(m_heartbeat, &QTimer::timeout, this, &TFmain1::heartbeat);
    // The heartbeat timer runs from the start, but heartbeat does nothing until the presence has
    // been started.
    m_heartbeat->start();
}

TFmain1::~TFmain1()
{
    if (Fmain1 == this)
        Fmain1 = nullptr;
}

void TFmain1::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // First pass: every name that some row names as its parent becomes a menu; every other row
    // becomes an action.
    QSet<QString> parents;
    for (const MenuRow &r : MenuTable::rows())
        if (!r.parent.isEmpty())
            parents.insert(r.parent);

    for (const MenuRow &r : MenuTable::rows()) {
        if (parents.contains(r.name)) {
            auto *m = new QMenu(r.caption, this);
            m->setObjectName(r.name);
            m_menus.insert(r.name, m);
            // The parent is looked up when the menu is made, so a parent that comes later in the
            // table is not yet known and the menu goes on the menu bar instead.
            QMenu *up = m_menus.value(r.parent);
            if (up)
                up->addMenu(m);
            else
                bar->addMenu(m);
            continue;
        }
        auto *a = new QAction(r.caption, this);
        a->setObjectName(r.name);
        // Gated items stay off until the operator's permissions are read.
        if (!r.group.isEmpty())
            a->setEnabled(false);
        // The lambda keeps the name and looks the row up again when triggered, so a row without an
        // action does nothing.
        const QString name = r.name;
        connect(a, &QAction::triggered, this, [this, name] {
            const MenuRow *row = MenuTable::row(name);
            if (row && row->action)
                row->action(*this);
        });
        m_actions.insert(r.name, a);
        // An item whose window is still to come keeps its gating but is not
        // put on the menu.
        if (!r.action)
            continue;
        if (QMenu *up = m_menus.value(r.parent))
            up->addAction(a);
        else
            bar->addAction(a);
    }
    // Nor is a menu whose items are all still to come.
    for (QMenu *m : std::as_const(m_menus))
        m->menuAction()->setVisible(!m->actions().isEmpty());
    // N806 is checkable so that showNavigationChart can mark whether the chart is open.
    if (QAction *chart = action(QStringLiteral("N806")))
        chart->setCheckable(true);
}

void TFmain1::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Panel1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setFixedHeight(50);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    // The toolbar itself is hidden when none of its buttons is shown.
    bool any = false;
    for (const ToolButtonRow &t : toolButtons) {
        const QString item = QString::fromLatin1(t.item);
        QAction *a = action(item);
        auto *b = new QToolButton(m_toolbar);
        b->setObjectName(QString::fromLatin1(t.name));
        b->setText(QString::fromUtf8(t.caption));
        b->setToolTip(QString::fromUtf8(t.hint));
        b->setIcon(QIcon(QString::fromLatin1(t.picture)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFixedSize(90, 45);
        b->setCursor(Qt::PointingHandCursor);
        // A toolbar button only clicks its menu item, so it is enabled and
        // shown exactly when the item is.
        b->setEnabled(a && a->isEnabled());
        // A click goes through choose, which reports an item that has no window instead of
        // triggering it.
        connect(b, &QToolButton::clicked, this, [this, item] { choose(item); });
        if (a)
            connect(a, &QAction::enabledChanged, b, &QToolButton::setEnabled);
        QAction *slot = m_toolbar->addWidget(b);
        const MenuRow *row = MenuTable::row(item);
        // Shown only when the item exists and its row has an action, the same rule that decides
        // whether the item is put on a menu.
        const bool shown = a && row && row->action;
        slot->setVisible(shown);
        any = any || shown;
    }
    m_toolbar->setVisible(any);
}

void TFmain1::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    const struct
    {
        int width;
        Qt::Alignment align;
    } panels[] = {{150, Qt::AlignCenter}, {400, Qt::AlignCenter}, {200, Qt::AlignCenter}, {100, Qt::AlignRight}};
    // Panels: 0 the operator, 1 the clock, 2 the shop's telephone, 3 the product label, the last
    // one permanent at the right.
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(bar);
        l->setObjectName(QStringLiteral("Panel%1").arg(i));
        l->setFixedWidth(panels[i].width);
        l->setAlignment(panels[i].align | Qt::AlignVCenter);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setTextFormat(Qt::PlainText);
        m_panels << l;
        if (i == 3)
            bar->addPermanentWidget(l);
        else
            bar->addWidget(l);
    }
    m_panels[0]->setText(QStringLiteral("操作员："));
    m_panels[3]->setText(QStringLiteral("Darudov软件 "));
}

void TFmain1::showShop()
{
    QString shop, telephone;
    // With DM1 missing or ATdanwei1 closed or empty, the caption is the product line followed by "
    // - " and nothing else, and the telephone panel is emptied.
    if (DM1 && DM1->ATdanwei1.isOpen() && !DM1->ATdanwei1.isEmpty()) {
        shop = DM1->ATdanwei1.text(QStringLiteral("mczc"));
        telephone = DM1->ATdanwei1.text(QStringLiteral("dh"));
    }
    setWindowTitle(ProductLine + QStringLiteral(" - ") + shop);
    m_panels[2]->setText(telephone);
}

QLabel *TFmain1::statusPanel(int index) const
{
    // value(index) gives nullptr for an index outside 0 to 3 instead of failing.
    return m_panels.value(index);
}

QToolButton *TFmain1::toolButton(const QString &name) const
{
    // Found by object name, such as "SpeedButton1".
    return m_toolbar->findChild<QToolButton *>(name);
}

void TFmain1::choose(const QString &name)
{
    QAction *a = action(name);
    const MenuRow *row = MenuTable::row(name);
    // A name with no row, or with a row without an action, gets the message even when its action
    // exists; a row with an action whose item is disabled gets nothing.
    if (!row || !row->action) {
        // A spot of the chart whose window the program does not have.
        Msg::info(this, QStringLiteral("此功能尚未提供。"));
        return;
    }
    if (a && a->isEnabled())
        a->trigger();
}

QString TFmain1::programFolder() const
{
    return m_folder.isEmpty() ? ShopFolder::path() : m_folder;
}

QString TFmain1::clockText(const QDateTime &moment)
{
    // The weekday is always Chinese, whatever language the machine speaks.
    static const char *const weekdays[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    const QDate d = moment.date();
    const QTime t = moment.time();
    return QStringLiteral("现在时刻：%1年%2月%3日 %4 %5时%6分%7秒")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(weekdays[d.dayOfWeek() - 1]))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

void TFmain1::tick()
{
    m_panels[1]->setText(clockText(Clock::now()));
}

void TFmain1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // showEvent comes on every showing; the flag makes showSession run only at the first.
    if (!m_sessionStarted) {
        m_sessionStarted = true;
        showSession();
    }
}

void TFmain1::showSession()
{
    // The login filled the session; the window shows it and gates its menu.
    const Session &session = Session::current();
    STyhm->setText(session.operatorName());
    m_panels[0]->setText(QStringLiteral("操作员：") + session.operatorName());
    // Only rows with a group are set by permission; the others stay enabled as buildMenus left
    // them.
    for (const MenuRow &r : MenuTable::rows())
        if (!r.group.isEmpty())
            if (QAction *a = action(r.name))
                a->setEnabled(session.allows(r.group));
    STkcsc->setText(session.stockResetText());
    STkcjg->setText(session.stockPriceText());

    // The others see who works here from now on.
    heartbeat();

    // Members whose birthday falls today or in the next four days.
    if (DM1 && Birthdays::anyWithin(DM1->ADOC1, Clock::today()))
        openChild<TFtixing1>();
}

void TFmain1::lockScreen()
{
    TFlikai1 dlg(this);
    dlg.setOperator(Session::current().operatorName());
    // Any result other than Accepted ends the program, and without the exit question.
    if (Modal::exec(dlg) != QDialog::Accepted)
        endProgram();
}

void TFmain1::changeMyPassword()
{
    TFtjyh1 dlg(this);
    dlg.prepare(TFtjyh1::ChangeMine, Session::current().operatorName());
    Modal::exec(dlg);
}

void TFmain1::showNavigationChart()
{
    // Checked before openChild, which returns the chart whether it was open or new; only a new
    // chart gets its flags and connections, so opening it again does not connect choose twice.
    const bool wasOpen = MdiChildren::find<TFdaohang1>(m_mdi) != nullptr;
    TFdaohang1 *chart = openChild<TFdaohang1>();
    QAction *item = action(QStringLiteral("N806"));
    item->setChecked(true);
    if (wasOpen)
        return;
    // The cast finds nothing when the chart is not inside a subwindow, and this step is then
    // skipped.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(chart->parentWidget())) {
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowCloseButtonHint);
        sub->setWindowIcon(windowIcon());
        sub->adjustSize();
        sub->show();
    }
    connect(chart, &TFdaohang1::chosen, this, &TFmain1::choose);
    // With the item as context, the connection goes away with the item; the checkmark clears when
    // the chart is destroyed.
    connect(chart, &QObject::destroyed, item, [item] { item->setChecked(false); });
}

QStringList TFmain1::calculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),         QStringLiteral("galculator"),
            QStringLiteral("mate-calc"),        QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

void TFmain1::startCalculator()
{
    for (const QString &program : calculatorPrograms()) {
        const QString path = QStandardPaths::findExecutable(program);
        // The first program that is found and also starts wins; one that is missing or fails to
        // start passes to the next.
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    Msg::info(this, QStringLiteral("本机没有安装计算器程序！"));
}

void TFmain1::showManual()
{
    TFsysm1 d(programFolder(), this);
    Modal::exec(d);
}

void TFmain1::endProgram()
{
    // m_ending is set before close so that closeEvent takes the path without questions.
    m_ending = true;
    close();
}

void TFmain1::heartbeat()
{
    Tills::Presence *presence = Tills::current();
    if (!presence || !presence->isStarted() || !DM1)
        return;
    // A busy file is met again a minute later; the row stays recent enough.
    presence->heartbeat(DM1->ADOC1, Session::current().operatorName());
}

void TFmain1::leaveData()
{
    // The timer stops first, so no heartbeat writes the row again after presence->stop removes it.
    m_heartbeat->stop();
    if (!DM1)
        return;
    // The presence row is removed only through an open connection; ADOC1 is closed afterwards in
    // every case.
    if (Tills::Presence *presence = Tills::current(); presence && presence->isStarted()
                                                      && DM1->ADOC1.ensureOpen())
        presence->stop(DM1->ADOC1);
    DM1->ADOC1.close();
}

void TFmain1::closeEvent(QCloseEvent *event)
{
    // Ended without the question (the lock window's wrong password): the
    // child windows still close through their own close handling.
    if (m_ending) {
        // Here the result of closing the children is not checked: the program ends even when one
        // of them stays.
        m_mdi->closeAllSubWindows();
        leaveData();
        event->accept();
        return;
    }
    // The question comes first: cancelled, every window stays as it was.
    if (!Msg::ask(this, QStringLiteral("确定要退出本系统吗？"))) {
        event->ignore();
        return;
    }
    // Every child window closes through its own close handling (the till
    // takes away its unsaved lines); one that refuses keeps the program
    // running.
    m_mdi->closeAllSubWindows();
    // After closeAllSubWindows a child that closed is gone or hidden; one still visible refused,
    // and the exit is called off.
    const auto open = m_mdi->subWindowList();
    if (std::any_of(open.begin(), open.end(), [](QMdiSubWindow *w) { return !w->isHidden(); })) {
        event->ignore();
        return;
    }
    // From here the exit goes ahead: m_ending makes any further close request skip the questions.
    m_ending = true;
    // The backup is offered once nothing else works on the data.
    if (Msg::ask(this, QStringLiteral("退出时需要备份数据吗？"), Msg::Buttons::YesNo)) {
        TFbeifen1 backup(this);
        Modal::exec(backup);
    }
    leaveData();
    event->accept();
}
