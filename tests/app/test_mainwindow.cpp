// The main window: permissions, global state, menus, chart, clock and exit.
#include "shellfixture.h"

#include "app/Usysm1.h"
#include "app/Udaohang1.h"
#include "app/menutable.h"
#include "db/schema.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The operator already in the fixture's database, logging in with the password used throughout.
const QString Admin = QStringLiteral("系统管理员");

// Every item a permission group switches on.
const std::map<QString, QStringList> groupItems{
    {QStringLiteral("系统设置"), {"N101", "N102", "N104"}},
    {QStringLiteral("基本资料"), {"N201", "N202", "N203", "N204", "N206"}},
    {QStringLiteral("采购管理"), {"N301", "N303", "N406"}},
    {QStringLiteral("消费管理"), {"N302", "N306", "N401", "N402", "N403"}},
    {QStringLiteral("财务管理"), {"N701", "N702", "N704", "N705", "N707", "N710", "N711", "N712"}},
};
// Items every operator gets, whatever permission rows exist for them.
const QStringList neverGated{"N105", "N106", "N107", "N109", "N110", "N111", "N407",
                             "N801", "N802", "N803", "N806", "N810", "N10"};

TEST_F(ShellTest, PermissionRowsEnableMenuGroupsAndSetStockSettings)
{
    struct Case
    {
        const char *what;
        QStringList permissions;
        QString kcsc, kcjg;
    };
    // Each case grants some permission groups, and sometimes the stock-reset or price-display
    // setting. kcsc and kcjg are the texts the two stock status labels must then show.
    const Case cases[] = {
        {"no permissions", {}, QStringLiteral("不归零"), QStringLiteral("不显价格")},
        {"purchase only", {QStringLiteral("采购管理")}, QStringLiteral("不归零"), QStringLiteral("不显价格")},
        {"records and stock reset",
         {QStringLiteral("基本资料"), QStringLiteral("库存归零")},
         QStringLiteral("归零"),
         QStringLiteral("不显价格")},
        {"finance and prices",
         {QStringLiteral("财务管理"), QStringLiteral("显示库存价格"), QStringLiteral("系统设置")},
         QStringLiteral("不归零"),
         QStringLiteral("显示价格")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Numbered so every case logs in as a new operator. The quote in the name checks that the
        // permission lookup treats it as data.
        const QString name = QStringLiteral("操作员'%1").arg(++n);
        addOperator(name, QStringLiteral("pw"), c.permissions);
        // Rows of another operator and of a name that only starts alike do
        // not count.
        addOperator(name + QStringLiteral("x"), QStringLiteral("pw"), Schema::permissionNames());
        // The decoy added with every permission shares the name's start, so a prefix match in the
        // lookup would enable too much.
        TFmain1 &w = mainWindowFor(name, QStringLiteral("pw"));
        EXPECT_EQ(w.STyhm->text(), name);
        // Status panel 0 shows a fixed prefix followed by the operator's name.
        EXPECT_EQ(w.statusPanel(0)->text(), QStringLiteral("操作员：") + name);
        EXPECT_EQ(w.STkcsc->text(), c.kcsc);
        EXPECT_EQ(w.STkcjg->text(), c.kcjg);
        // An item is enabled exactly when its group is granted. For example, with only purchasing,
        // N301 is enabled and N701 is not, even though the decoy holds every group.
        for (const auto &[group, items] : groupItems)
            for (const QString &item : items)
                EXPECT_EQ(w.action(item)->isEnabled(), c.permissions.contains(group)) << item.toStdString();
        for (const QString &item : neverGated)
            EXPECT_TRUE(w.action(item)->isEnabled()) << item.toStdString();
        // STyhm holds the operator's name as hidden state; it is never shown on the window.
        EXPECT_FALSE(w.STyhm->isVisible());
    }
}

TEST_F(ShellTest, AdministratorHasEveryGroupAndBothStockSettings)
{
    // The administrator gets every group and both stock settings without permission rows being
    // checked case by case.
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    for (const auto &[group, items] : groupItems)
        for (const QString &item : items)
            EXPECT_TRUE(w.action(item)->isEnabled()) << item.toStdString();
    EXPECT_EQ(w.STkcsc->text(), QStringLiteral("归零"));
    EXPECT_EQ(w.STkcjg->text(), QStringLiteral("显示价格"));
}

// A disabled item cannot be reached from the toolbar or the chart either.
TEST_F(ShellTest, ToolbarAndChartSpotsFollowTheirMenuItem)
{
    int purchases = 0;
    const MenuRow *row = MenuTable::row(QStringLiteral("N301"));
    ASSERT_NE(row, nullptr);
    const auto opens = row->action; // put back at the end for the tests after this one
    // Replaces N301's action with a counter, so each route that reaches the item adds one.
    ASSERT_TRUE(MenuTable::setAction(QStringLiteral("N301"), [&](TFmain1 &) { ++purchases; }));
    struct Case
    {
        QStringList permissions;
        int expected;
    };
    // Without purchasing, none of the three routes runs. With it, the toolbar button, the chart's
    // icon area cg2 and its label cg each run the item once, giving 3.
    const Case cases[] = {{{}, 0}, {{QStringLiteral("采购管理")}, 3}};
    int n = 0;
    for (const Case &c : cases) {
        purchases = 0;
        const QString name = QStringLiteral("op%1").arg(++n);
        addOperator(name, QStringLiteral("pw"), c.permissions);
        TFmain1 &w = mainWindowFor(name, QStringLiteral("pw"));
        w.showNavigationChart();
        auto *chart = MdiChildren::find<TFdaohang1>(w.mdiArea());
        ASSERT_NE(chart, nullptr);
        // SpeedButton4 mirrors the enabled state of N301.
        QToolButton *button = w.toolButton(QStringLiteral("SpeedButton4"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), c.expected > 0);
        button->click();
        QTest::mouseClick(chart->findChild<QWidget *>(QStringLiteral("cg2")), Qt::LeftButton);
        QTest::mouseClick(chart->findChild<QWidget *>(QStringLiteral("cg")), Qt::LeftButton);
        EXPECT_EQ(purchases, c.expected);
    }
    // Puts back the saved action, since the menu table is shared by the tests that follow.
    MenuTable::setAction(QStringLiteral("N301"), opens);
}

// Every spot of the chart opens its window; one without a window says so.
TEST_F(ShellTest, EveryChartSpotOpensItsWindow)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    w.showNavigationChart();
    auto *chart = MdiChildren::find<TFdaohang1>(w.mdiArea());
    ASSERT_NE(chart, nullptr);
    // Maps each chart spot to the object name of the window it opens. Both the label and its "2"
    // icon area are clicked.
    const QHash<QString, QString> windows = {{"cg", "TFcgfx1"}, {"xs", "TFtjxsd1"}, {"kc", "TFkcfx1"},
                                             {"hy", "TFkh1"},   {"dui", "TFduihuan1"}};
    for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
        for (const QString &spot : {it.key(), it.key() + u'2'}) {
            SCOPED_TRACE(spot.toStdString());
            QWidget *target = chart->findChild<QWidget *>(spot);
            ASSERT_NE(target, nullptr);
            QTest::mouseClick(target, Qt::LeftButton);
            QStringList open;
            // Collects the object names of the MDI children open after the click.
            for (QMdiSubWindow *sub : w.mdiArea()->subWindowList())
                open << sub->widget()->objectName();
            EXPECT_TRUE(open.contains(it.value())) << open.join(u' ').toStdString();
            EXPECT_TRUE(msgs.messages.empty()) << msgs.lastText().toStdString();
            msgs.clear();
        }
    }
    const std::function<void(TFmain1 &)> kept = MenuTable::row(QStringLiteral("N306"))->action;
    // With N306's action cleared, the dui spot has nothing to open and must show the not-provided
    // message. The action is put back right after the click.
    MenuTable::setAction(QStringLiteral("N306"), {});
    QTest::mouseClick(chart->findChild<QWidget *>(QStringLiteral("dui")), Qt::LeftButton);
    MenuTable::setAction(QStringLiteral("N306"), kept);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("此功能尚未提供。"));
}

// Items whose windows are still to come are not offered.
TEST_F(ShellTest, ItemsWithoutAWindowAreHidden)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    // Whatever windows the program has today: an item shows exactly when its
    // row has an action, and a menu shows when any of its items does.
    QHash<QString, bool> menuHasItems;
    for (const MenuRow &row : MenuTable::rows()) {
        // Rows without a parent, or whose parent is not a menu of this window, are skipped.
        if (row.parent.isEmpty() || !w.menu(row.parent))
            continue;
        const bool shown = bool(row.action);
        EXPECT_EQ(w.menu(row.parent)->actions().contains(w.action(row.name)), shown) << row.name.toStdString();
        // A menu counts as having items once any one of its rows is shown.
        menuHasItems[row.parent] = menuHasItems.value(row.parent) || shown;
    }
    for (auto it = menuHasItems.cbegin(); it != menuHasItems.cend(); ++it)
        EXPECT_EQ(w.menu(it.key())->menuAction()->isVisible(), it.value()) << it.key().toStdString();

    EXPECT_EQ(w.menu(QStringLiteral("N1"))->title(), QStringLiteral("系统"));
    EXPECT_EQ(w.action(QStringLiteral("N806"))->text(), QStringLiteral("显示业务导航图"));
}

// A plain child window for the activate-or-create rule.
class OtherChild : public QWidget
{
    Q_OBJECT
};

TEST_F(ShellTest, ChoosingAnOpenChildWindowBringsItToTheFront)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    QAction *item = w.action(QStringLiteral("N806"));
    // Opening the chart checks its menu item; the check mark follows whether the chart is open.
    w.choose(QStringLiteral("N806"));
    auto *chart = MdiChildren::find<TFdaohang1>(w.mdiArea());
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(chart->size(), QSize(710, 468));
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("业务导航图"));

    // Another child becomes the active one, so the second choose must bring the chart back to the
    // front.
    auto *other = w.openChild<OtherChild>();
    EXPECT_EQ(w.mdiArea()->activeSubWindow()->widget(), other);
    w.choose(QStringLiteral("N806"));
    EXPECT_EQ(w.mdiArea()->activeSubWindow()->widget(), chart);
    // Still two children: choosing an open window activates it instead of creating another.
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(item->isChecked());

    // Closed, the chart frees itself and the check mark goes.
    QPointer<TFdaohang1> gone(chart);
    // Closing the frame deletes the chart later. Flushing deferred deletes makes the deletion, and
    // the unchecking, happen before the checks below.
    chart->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_FALSE(item->isChecked());
    // Once the chart is gone, choosing the item creates a new chart.
    w.choose(QStringLiteral("N806"));
    EXPECT_NE(MdiChildren::find<TFdaohang1>(w.mdiArea()), nullptr);
    EXPECT_TRUE(item->isChecked());
}

TEST_F(ShellTest, ChartLabelsTurnPurpleUnderTheMouse)
{
    TFdaohang1 chart;
    chart.show();
    const QStringList labels{"cg", "xs", "kc", "hy", "dui"};
    const QStringList texts{"采购商品", "会员消费", "商品类库存", "会员资料", "兑换积分"};
    for (int i = 0; i < labels.size(); ++i) {
        auto *label = chart.findChild<QLabel *>(labels[i]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), texts[i]);
        const QColor normal = label->palette().color(QPalette::WindowText);
        // Synthetic enter and leave events stand in for moving the mouse over the label.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(label, &enter);
        // Hover colour is RGB 128,0,128, and leaving restores the label's own colour.
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(128, 0, 128));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(label, &leave);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), normal);
        // The hot area covers the icon, the label sits just below it.
        auto *area = chart.findChild<QWidget *>(labels[i] + QStringLiteral("2"));
        ASSERT_NE(area, nullptr);
        // The clickable area is 60 by 60; its label starts less than 10 pixels below it, without
        // overlapping it.
        EXPECT_EQ(area->size(), QSize(60, 60));
        EXPECT_FALSE(area->geometry().intersects(label->geometry()));
        EXPECT_LT(label->geometry().top() - area->geometry().bottom(), 10);
    }
}

TEST_F(ShellTest, CancellingTheExitQuestionKeepsTheProgramRunning)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    // Three ways to leave: closing the frame, item N111 and item N10. Each must ask the same
    // question.
    const std::function<void()> ways[] = {
        [&] { w.close(); },
        [&] { w.choose(QStringLiteral("N111")); },
        [&] { w.choose(QStringLiteral("N10")); },
    };
    for (const auto &exit : ways) {
        msgs.clear();
        // Answers are taken in order by the message boxes that follow; this one cancels the exit.
        msgs.answers = {Msg::Answer::Cancel};
        exit();
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].text, QStringLiteral("确定要退出本系统吗？"));
        EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Question);
        EXPECT_EQ(msgs.messages[0].buttons, Msg::Buttons::OkCancel);
        // The database comes back with the next query.
        EXPECT_TRUE(dm->AQsp1.open());
        dm->AQsp1.close();
    }
    // Ok confirms the exit; No answers a further box, if the exit asks another question.
    msgs.answers = {Msg::Answer::Ok, Msg::Answer::No};
    w.choose(QStringLiteral("N10"));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ShellTest, ClockShowsTheChineseWeekdayWhateverTheLocale)
{
    const QLocale before;
    // An English default locale, so the weekday must not come from the locale's day names.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        QDateTime moment;
        QString text;
    };
    // Cases cover zero-padding of month, day, hour and seconds, midnight, a leap day and a Monday.
    const Case cases[] = {
        {{{2012, 9, 13}, {10, 5, 9}}, QStringLiteral("现在时刻：2012年09月13日 星期四 10时05分09秒")},
        {{{2026, 12, 13}, {0, 0, 0}}, QStringLiteral("现在时刻：2026年12月13日 星期日 00时00分00秒")},
        {{{2024, 2, 29}, {23, 59, 59}}, QStringLiteral("现在时刻：2024年02月29日 星期四 23时59分59秒")},
        {{{2025, 1, 6}, {7, 30, 0}}, QStringLiteral("现在时刻：2025年01月06日 星期一 07时30分00秒")},
    };
    for (const Case &c : cases) {
        // Pinning the clock makes the text a new window shows at once predictable.
        Clock::pin(c.moment);
        TFmain1 w;
        EXPECT_EQ(w.statusPanel(1)->text(), c.text);
    }
    // The saved default is put back for the tests that follow.
    QLocale::setDefault(before);
}

TEST_F(ShellTest, CaptionAndStatusBarShowTheShop)
{
    ASSERT_TRUE(db.connection().exec(QStringLiteral("update danwei set mczc='丽人坊', dh='0571-88886666'")));
    // A data module opened after the update reads the new shop values. DM1 points at it while the
    // window exists and is reset to the fixture's one at the end.
    TDM1 fresh(db.path());
    DM1 = &fresh;
    {
        // Scoped, so the window is destroyed before DM1 stops pointing at fresh.
        TFmain1 w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Darudov软件__美容美发版 - 丽人坊"));
        EXPECT_EQ(w.statusPanel(2)->text(), QStringLiteral("0571-88886666"));
        // After the shop information changes.
        ASSERT_TRUE(db.connection().exec(QStringLiteral("update danwei set mczc='<b>新店</b>', dh=''")));
        // showShop reads again from the refreshed table. Markup is shown as plain text in the
        // title, and an empty phone number empties panel 2.
        ASSERT_TRUE(fresh.ATdanwei1.refresh());
        w.showShop();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Darudov软件__美容美发版 - <b>新店</b>"));
        EXPECT_EQ(w.statusPanel(2)->text(), QString());
    }
    DM1 = dm.get();
}

TEST_F(ShellTest, CalculatorStartsWhenOneIsInstalled)
{
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir bin;
    // PATH holds only an empty folder, so no calculator program can be found.
    qputenv("PATH", bin.path().toLocal8Bit());
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));

    w.choose(QStringLiteral("N801"));
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("本机没有安装计算器程序！")});

    msgs.clear();
    const QString marker = bin.filePath(QStringLiteral("started"));
    // A script under the calculator name the program runs. When started, it writes the marker
    // file.
    QFile script(bin.filePath(QStringLiteral("galculator")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker).toLocal8Bit());
    script.close();
    // The owner execute bit is needed for the script to be run.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    w.choose(QStringLiteral("N801"));
    // PATH is put back right after the only call that searches it.
    qputenv("PATH", path);
    EXPECT_TRUE(msgs.messages.empty());
    // The program is started in the background, so the marker is waited for, up to 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000));
}

TEST_F(ShellTest, AboutBoxOpensAndEscapeClosesIt)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    QString caption;
    bool closed = false;
    Modal::setHandler([&](QDialog &d) {
        caption = d.windowTitle();
        // Escape must close the about box without any button.
        QTest::keyClick(&d, Qt::Key_Escape);
        closed = !d.isVisible();
        return int(QDialog::Accepted);
    });
    w.choose(QStringLiteral("N810"));
    EXPECT_EQ(caption, QStringLiteral("关于本软件"));
    EXPECT_TRUE(closed);
}

// "使用说明" shows the manual of the program's folder, or the copy built
// into the program when the folder has none.
TEST_F(ShellTest, TheManualIsShownFromTheFolderOrTheBuiltInCopy)
{
    QTemporaryDir folder;
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    // Points the manual lookup at an empty folder, so the first choice shows the built-in copy.
    w.setProgramFolder(folder.path());
    QStringList shown;
    Modal::setHandler([&](QDialog &d) {
        // Only the manual window is read; any other dialog is simply accepted.
        if (auto *manual = qobject_cast<TFsysm1 *>(&d)) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("使用说明"));
            EXPECT_TRUE(manual->text()->isReadOnly());
            shown << manual->text()->toPlainText();
        }
        return int(QDialog::Accepted);
    });
    w.choose(QStringLiteral("N803"));
    // A file written into the folder is shown by the second choice in place of the built-in copy.
    QFile own(QDir(folder.path()).filePath(QStringLiteral("使用说明.txt")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("本店的说明");
    own.close();
    w.choose(QStringLiteral("N803"));
    Modal::setHandler({});
    EXPECT_TRUE(msgs.messages.empty());
    ASSERT_EQ(shown.size(), 2);
    // The built-in manual covers the till's keys, the export folder and backup.
    for (const char *part : {"F5", "F12", "Esc", "挂单", "退货", "顾客欠款", "导出", "Sheet1", "备份数据库"})
        EXPECT_TRUE(shown[0].contains(QString::fromUtf8(part))) << part;
    // The folder's file is shown exactly as written.
    EXPECT_EQ(shown[1], QStringLiteral("本店的说明"));
}

} // namespace

#include "test_mainwindow.moc"
