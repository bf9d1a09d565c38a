/*
 * Checks the list window on the fixture's query q: its warnings when q is closed or has no rows,
 * its buttons, panels and popup actions found by object name, and its closing inside an MDI area,
 * which also closes q. Each test builds the window through makeList.
 */
#include "kitfixture.h"
#include "support/msgrecorder.h"
#include "widgets/listwindow.h"
#include "widgets/mdichildren.h"

#include <QAction>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

using ListWindowTest = MemberTable;

// Adds the four buttons by object name and caption, then five status panels. The caller owns the
// window, so tests hold it in a unique_ptr or hand it to the MDI area.
ListWindow *makeList(Dataset *q)
{
    auto *w = new ListWindow(q);
    for (auto [name, caption] : {std::pair{"SB44", "新增"}, {"SB55", "修改"}, {"SB66", "删除"}, {"SB100", "关闭"}})
        w->addButton(QString::fromLatin1(name), QString::fromUtf8(caption));
    w->setPanels(5);
    return w;
}

TEST_F(ListWindowTest, ChecksWarnWhenTheQueryIsClosedOrEmpty)
{
    std::unique_ptr<ListWindow> w(makeList(&q));
    MsgRecorder rec;

    // On a closed query both checks give the closed-query warning, so the text passed to
    // requireRows is not shown.
    EXPECT_FALSE(w->requireOpen());
    EXPECT_FALSE(w->requireRows(QStringLiteral("没有数据可删除，请先查询！")));
    ASSERT_EQ(rec.messages.size(), 2u);
    for (const auto &m : rec.messages) {
        EXPECT_EQ(s(m.text), "数据表未打开，请先查询！");
        EXPECT_EQ(s(m.caption), "警告");
        EXPECT_EQ(m.icon, Msg::Icon::Warning);
    }

    rec.clear();
    q.setStatement(QStringLiteral("select * from kh where bm = 'none'"));
    ASSERT_TRUE(q.open());
    EXPECT_TRUE(w->requireOpen());
    // With q open but empty, requireRows without text warns about editing; a passed text replaces
    // that default.
    EXPECT_FALSE(w->requireRows());
    EXPECT_FALSE(w->requireRows(QStringLiteral("没有数据可删除，请先查询！")));
    EXPECT_EQ(rec.texts(), (QStringList{"没有数据可修改，请先查询！", "没有数据可删除，请先查询！"}));

    rec.clear();
    fill();
    EXPECT_TRUE(w->requireRows());
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(ListWindowTest, ButtonsPanelsAndPopupByName)
{
    fill();
    std::unique_ptr<ListWindow> w(makeList(&q));
    ASSERT_NE(w->button(QStringLiteral("SB55")), nullptr);
    EXPECT_EQ(s(w->button(QStringLiteral("SB55"))->text()), "修改");
    EXPECT_EQ(w->button(QStringLiteral("SB77")), nullptr);
    EXPECT_EQ(w->findChild<DataGrid *>(QStringLiteral("DBGrid1")), w->grid());

    w->setPanelText(1, QStringLiteral("4"));
    EXPECT_EQ(s(w->panelText(1)), "4");
    // Money shows in its shortest form, so 12345.5000 reads 12345.5. A panel past the five set
    // reads empty.
    w->setPanelMoney(3, Money::parse(u"12345.5000"));
    EXPECT_EQ(s(w->panelText(3)), "12345.5");
    EXPECT_EQ(s(w->panelText(9)), "");

    QAction *del = w->addPopupAction(QStringLiteral("N2"), QStringLiteral("删除"));
    EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("N2")), del);
}

TEST_F(ListWindowTest, EscapeClosesTheWindowAndItsQueryInsideTheMainWindow)
{
    fill();
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    QPointer<ListWindow> w = MdiChildren::activateOrCreate<ListWindow>(&area, [&] { return makeList(&q); });
    ASSERT_EQ(area.subWindowList().size(), 1);

    QTest::keyClick(w->grid(), Qt::Key_Escape);
    // Closing deletes the window later; running the deferred deletes here lets the QPointer turn
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_FALSE(q.isOpen());

    // SB100 does the same.
    fill();
    w = MdiChildren::activateOrCreate<ListWindow>(&area, [&] { return makeList(&q); });
    w->button(QStringLiteral("SB100"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_FALSE(q.isOpen());
}

} // namespace
