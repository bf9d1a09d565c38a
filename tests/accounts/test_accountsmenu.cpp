// The 财务 menu rows open the accounts lists, one of each.
#include "app/shellfixture.h"

#include "accounts/Ufkfx1.h"
#include "accounts/Uskfx1.h"
#include "accounts/Uszfx1.h"
#include "accounts/Uyffx1.h"
#include "accounts/Uysfx1.h"
#include "support/application.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

class AccountsMenuTest : public ShellTest
{
protected:
    AccountsMenuTest() { TestSupport::ensureApplication(); }
};

// Chooses the item twice; the second choice must find the very window the first one opened.
template <class T>
void opensOnce(TFmain1 &w, const char *item, const char *caption)
{
    SCOPED_TRACE(item);
    w.choose(QString::fromLatin1(item));
    T *list = MdiChildren::find<T>(w.mdiArea());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle().toStdString(), caption);
    w.choose(QString::fromLatin1(item));
    EXPECT_EQ(MdiChildren::find<T>(w.mdiArea()), list);
}

TEST_F(AccountsMenuTest, EachRowOpensItsListOnce)
{
    TFmain1 &w = mainWindowFor(QStringLiteral("系统管理员"), QStringLiteral("888888"));
    opensOnce<TFyffx1>(w, "N701", "本店欠款（采购应付）");
    opensOnce<TFysfx1>(w, "N702", "顾客欠款（销售应收）");
    opensOnce<TFfkfx1>(w, "N704", "本店还款（采购付款）");
    opensOnce<TFskfx1>(w, "N705", "顾客还款（销售收款）");
    opensOnce<TFszfx1>(w, "N707", "其他收支");
    // The five lists, each chosen twice, leave exactly five subwindows, so no repeated choice
    // added a window.
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 5);
}

TEST_F(AccountsMenuTest, RowsFollowTheFinancePermission)
{
    // This operator holds only 消费管理 and not the finance right, so all five accounts rows must be
    // disabled.
    addOperator(QStringLiteral("收银"), QStringLiteral("pw"), {QStringLiteral("消费管理")});
    TFmain1 &w = mainWindowFor(QStringLiteral("收银"), QStringLiteral("pw"));
    for (const char *item : {"N701", "N702", "N704", "N705", "N707"})
        EXPECT_FALSE(w.action(QString::fromLatin1(item))->isEnabled()) << item;
}

} // namespace
