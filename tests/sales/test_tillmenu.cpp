// The till inside the main window: its menu row and toolbar button.
#include "app/shellfixture.h"

#include "records/Usp3.h"
#include "sales/Utjxsd1.h"

#include <QAction>
#include <QCloseEvent>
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

// A child window that asks before closing and is told to stay.
class Stubborn : public QWidget
{
public:
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent *e) override { refuse ? e->ignore() : e->accept(); }
};

// Quitting asks first: "取消" leaves the till and its unsaved line as they
// were; "确定" closes every child window through its own close handling (the
// till's lines go) before the backup question, and a child that will not
// close stops the quit.
TEST_F(TillMenuTest, QuittingAsksFirstThenClosesTheTillAndItsUnsavedLinesGo)
{
    ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("insert into sp (lb, txm, ppgg, dw, xj, ztbj) values "
                                              "('洗护类', 'A001', '洗发水', '瓶', 1000000, '打折')")));
    TFmain1 &w = mainWindowFor(QStringLiteral("系统管理员"), QStringLiteral("888888"));
    const auto pending = [&] {
        const auto n = dm->ADOC1.scalar(QStringLiteral("select count(*) from xsglc where bj = 'dz'"));
        return n ? n->toInteger() : -1;
    };
    w.choose(QStringLiteral("N302"));
    auto *till = MdiChildren::find<TFtjxsd1>(w.mdiArea());
    ASSERT_NE(till, nullptr);
    till->txm->setText(QStringLiteral("A001"));
    till->addLine();
    ASSERT_EQ(pending(), 1);

    {
        MsgRecorder recorder;
        recorder.answers = {Msg::Answer::Cancel};
        w.close();
        EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("确定要退出本系统吗？")});
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(MdiChildren::find<TFtjxsd1>(w.mdiArea()), till);
    EXPECT_EQ(pending(), 1);

    auto *stubborn = new Stubborn;
    w.mdiArea()->addSubWindow(stubborn)->show();
    {
        MsgRecorder recorder;
        recorder.answers = {Msg::Answer::Ok};
        w.close();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("确定要退出本系统吗？")});
    }

    stubborn->refuse = false;
    qint64 atBackupQuestion = -1;
    Msg::setHandler([&](const Msg::Message &m) {
        if (m.text != QStringLiteral("退出时需要备份数据吗？"))
            return Msg::Answer::Ok;
        atBackupQuestion = pending();
        return Msg::Answer::No;
    });
    w.close();
    Msg::setHandler({});
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(atBackupQuestion, 0);
}

} // namespace
