// The stock windows inside the main window: their menu rows and toolbar button.
#include "app/shellfixture.h"
#include "support/application.h"

#include "stock/Ucgfx1.h"
#include "stock/Ucgtj1.h"
#include "stock/Ukcfx1.h"
#include "stock/Urkfx1.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

namespace {

class StockMenuTest : public ShellTest
{
protected:
    // Called in the constructor, so it has run before each test body builds the main window or any
    // of its widgets.
    StockMenuTest() { TestSupport::ensureApplication(); }
};

TEST_F(StockMenuTest, MenuRowsAndToolbarButtonOpenOneWindowEach)
{
    TFmain1 &w = mainWindowFor(QStringLiteral("系统管理员"), QStringLiteral("888888"));
    w.choose(QStringLiteral("N301"));
    auto *records = MdiChildren::find<TFcgfx1>(w.mdiArea());
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->windowTitle(), QStringLiteral("采购入库"));
    // The toolbar button leads to the same window as menu row N301, so the check that follows
    // expects the TFcgfx1 already open to be found again and made the active subwindow, not a
    // second copy.
    w.toolButton(QStringLiteral("SpeedButton4"))->click();
    EXPECT_EQ(MdiChildren::find<TFcgfx1>(w.mdiArea()), records);
    EXPECT_EQ(w.mdiArea()->activeSubWindow()->widget(), records);

    w.choose(QStringLiteral("N303"));
    ASSERT_NE(MdiChildren::find<TFrkfx1>(w.mdiArea()), nullptr);
    w.choose(QStringLiteral("N406"));
    ASSERT_NE(MdiChildren::find<TFcgtj1>(w.mdiArea()), nullptr);
    w.choose(QStringLiteral("N407"));
    auto *list = MdiChildren::find<TFkcfx1>(w.mdiArea());
    ASSERT_NE(list, nullptr);
    // The list takes what the operator may do from the session.
    EXPECT_EQ(list->settings().operatorName, w.STyhm->text());
    // Each flag is compared with a session label of the main window, so the list and the main
    // window must agree whatever the login grants.
    EXPECT_EQ(list->settings().mayReset, w.STkcsc->text() == QStringLiteral("归零"));
    EXPECT_EQ(list->settings().showPrices, w.STkcjg->text() == QStringLiteral("显示价格"));
    // Four menu rows were chosen and one button clicked, so four subwindows means the button added
    // none.
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 4);
}

} // namespace
