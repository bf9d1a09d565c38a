// The consumption records inside the main window: their menu rows and gating.
#include "app/shellfixture.h"
#include "support/application.h"

#include "sales/Uxsfx1.h"
#include "sales/Uxsgl1.h"
#include "sales/Uxstj1.h"
#include "sales/Uxstj2.h"

#include <QAction>
#include <QMdiArea>

namespace {

// Each test logs in through the main shell window and drives its menu rows by code, such as N401.
class RecordsMenuTest : public ShellTest
{
protected:
    // A QApplication has to exist before any window is built, hence this call in the constructor.
    RecordsMenuTest() { TestSupport::ensureApplication(); }
};

TEST_F(RecordsMenuTest, EachRowOpensOneWindow)
{
    TFmain1 &w = mainWindowFor(QStringLiteral("系统管理员"), QStringLiteral("888888"));
    const std::pair<const char *, const char *> rows[] = {
        {"N401", "会员消费单"}, {"N402", "会员消费明细表"}, {"N403", "销售统计表"}, {"N711", "员工提成表"}};
    // Each row is chosen twice. The second choice activates the window the first opened, so four
    // rows leave exactly four subwindows.
    for (const auto &[row, title] : rows) {
        w.choose(QString::fromLatin1(row));
        w.choose(QString::fromLatin1(row));
        EXPECT_EQ(w.mdiArea()->activeSubWindow()->widget()->windowTitle(), QString::fromUtf8(title)) << row;
    }
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 4);
    EXPECT_NE(MdiChildren::find<TFxsgl1>(w.mdiArea()), nullptr);
    EXPECT_NE(MdiChildren::find<TFxsfx1>(w.mdiArea()), nullptr);
    EXPECT_NE(MdiChildren::find<TFxstj1>(w.mdiArea()), nullptr);
    EXPECT_NE(MdiChildren::find<TFxstj2>(w.mdiArea()), nullptr);
}

// The records go with "消费管理", the commission with "财务管理".
TEST_F(RecordsMenuTest, GatedByTheirPermissionGroups)
{
    // This operator belongs to 财务管理 only, so the three records rows are disabled and the
    // commission row N711 is enabled.
    addOperator(QStringLiteral("收银员"), QStringLiteral("1"), {QStringLiteral("财务管理")});
    TFmain1 &w = mainWindowFor(QStringLiteral("收银员"), QStringLiteral("1"));
    for (const char *row : {"N401", "N402", "N403"})
        EXPECT_FALSE(w.action(QString::fromLatin1(row))->isEnabled()) << row;
    EXPECT_TRUE(w.action(QStringLiteral("N711"))->isEnabled());
    // Choosing a disabled row opens nothing.
    w.choose(QStringLiteral("N401"));
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

} // namespace
