// The till inside the main window: its menu row and toolbar button.
#include "app/shellfixture.h"

#include "records/Usp3.h"
#include "sales/Utjxsd1.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

namespace {

class TillMenuTest : public ShellTest
{
protected:
    TillMenuTest()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "sales_tests";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};

TEST_F(TillMenuTest, TheMenuRowAndTheToolbarButtonOpenOneTill)
{
    TFmain1 &w = mainWindowFor(QStringLiteral("系统管理员"), QStringLiteral("888888"));
    w.choose(QStringLiteral("N302"));
    auto *till = MdiChildren::find<TFtjxsd1>(w.mdiArea());
    ASSERT_NE(till, nullptr);
    EXPECT_EQ(till->windowTitle(), QStringLiteral("新增会员消费单"));
    EXPECT_EQ(till->dh->text().left(2), QStringLiteral("XS"));
    w.toolButton(QStringLiteral("SpeedButton5"))->click();
    EXPECT_EQ(MdiChildren::find<TFtjxsd1>(w.mdiArea()), till);
    EXPECT_EQ(w.mdiArea()->activeSubWindow()->widget(), till);

    // The goods picker opens beside it and closes with it.
    till->SpeedButton3->click();
    QPointer<TFsp3> picker = MdiChildren::find<TFsp3>(w.mdiArea());
    ASSERT_FALSE(picker.isNull());
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 2);
    QPointer<TFtjxsd1> gone(till);
    till->BB6->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(picker.isNull());
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

} // namespace
