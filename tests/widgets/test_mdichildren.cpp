// Child windows inside the main window: a list grows with the area, a small
// window keeps its natural size even beside a maximized list.
#include "support/application.h"
#include "widgets/mdichildren.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(MdiChildren, ASmallWindowOpensAtItsNaturalSizeBesideAMaximizedList)
{
    TestSupport::ensureApplication();
    QMdiArea area;
    area.resize(1300, 700);
    area.show();
    auto *list = MdiChildren::activateOrCreate<QTextEdit>(&area, [] { return new QTextEdit; });
    auto *listFrame = qobject_cast<QMdiSubWindow *>(list->parentWidget());
    ASSERT_TRUE(listFrame);
    listFrame->showMaximized();
    ASSERT_TRUE(listFrame->isMaximized());

    // A window whose layout fixes its size.
    auto *small = MdiChildren::activateOrCreate<QLabel>(&area, [] {
        auto *w = new QLabel;
        auto *l = new QVBoxLayout(w);
        l->addWidget(new QLabel(QStringLiteral("金额小写")));
        l->setSizeConstraint(QLayout::SetFixedSize);
        return w;
    });
    auto *smallFrame = qobject_cast<QMdiSubWindow *>(small->parentWidget());
    ASSERT_TRUE(smallFrame);
    EXPECT_FALSE(smallFrame->isMaximized());
    EXPECT_LT(smallFrame->width(), 600);
    EXPECT_FALSE(smallFrame->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Going back and forth keeps it so.
    area.setActiveSubWindow(listFrame);
    area.setActiveSubWindow(smallFrame);
    EXPECT_FALSE(smallFrame->isMaximized());
    EXPECT_LT(smallFrame->width(), 600);
    // Opened again while open: still small.
    EXPECT_EQ(MdiChildren::activateOrCreate<QLabel>(&area, [] { return new QLabel; }), small);
    EXPECT_FALSE(smallFrame->isMaximized());
}

} // namespace
