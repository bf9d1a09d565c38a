// The level window and the level dialog.
#include "memberfixture.h"

#include "members/Udj1.h"
#include "members/Ukh1.h"
#include "members/Utjdj1.h"
#include "members/Utjkh1.h"
#include "widgets/moneyedit.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the level window TFdj1 and the level dialog TFtjdj1 through the fixture's dialog hooks,
// and checks the dj table they write. runLevels installs a script for TFdj1 and opens it through
// TFdj1::pick. It returns what the pick callback received, as name=factor. The tests cover adding
// and its refusals, the protected default level 无卡顾客, editing, deleting with a confirmation, and
// when a member's zk follows its level.
class LevelTest : public MemberTest
{
protected:
    QStringList levels()
    {
        // Lists levels in insertion order as name=raw factor, and 无卡顾客 comes first in every
        // expectation.
        return column(QStringLiteral("select dj || '=' || zk from dj order by id"));
    }
    // Gives the same scaled integer that zk holds, for comparing with levels().
    static QString z(const char *amount) { return QString::number(Money::parse(QString::fromLatin1(amount)).raw()); }
    static void press(QDialog &d, const char *button) { d.findChild<QPushButton *>(QString::fromLatin1(button))->click(); }
    // Finds the popup item by object name and triggers it directly, without opening the menu.
    static void popup(QDialog &d, const char *item) { d.findChild<QAction *>(QString::fromLatin1(item))->trigger(); }
    // Runs the level window with a script; what it chose, if anything.
    QString runLevels(std::function<void(TFdj1 &)> script)
    {
        // The script runs while TFdj1 is modal, and returning Rejected only ends that run.
        dialogs.on("TFdj1", [script](QDialog &d) {
            script(static_cast<TFdj1 &>(d));
            return int(QDialog::Rejected);
        });
        QString chosen;
        // The callback runs only when a level is chosen, so an empty result means nothing was
        // chosen.
        TFdj1::pick(nullptr, [&](const QString &dj, Money zk) { chosen = dj + u'=' + zk.toShort(); });
        return chosen;
    }
};

TEST_F(LevelTest, AddStaysOpenForTheNextLevelAndRefusesEmptyAndDuplicateNames)
{
    dialogs.on("TFtjdj1", [&](QDialog &d) {
        auto &f = static_cast<TFtjdj1 &>(d);
        EXPECT_EQ(s(f.windowTitle()), "新增会员等级");
        // The factor starts at 1.
        EXPECT_EQ(s(f.Edit2->text()), "1");
        // Spaces around the name are trimmed before saving, which is why a plain 金卡 below counts
        // as a duplicate.
        f.Edit1->setText(QStringLiteral(" 金卡 "));
        f.Edit2->setText(QStringLiteral("0.85"));
        f.saveButton()->click();
        // After a successful add the dialog stays open, with the name cleared and the factor reset
        // to 1 for the next level.
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(s(f.Edit1->text()), "");
        EXPECT_EQ(s(f.Edit2->text()), "1");

        f.Edit1->setText(QStringLiteral("金卡"));
        f.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "等级不可重复！");
        f.Edit1->setText(QStringLiteral("  "));
        f.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "等级不可为空！");
        EXPECT_EQ(msgs.messages.back().caption, QStringLiteral("提示"));
        f.Edit1->setText(QStringLiteral("大额"));
        // Too many digits for the scaled integer gives the range message rather than a cut-down
        // factor.
        f.Edit2->setText(QStringLiteral("99999999999999999999"));
        f.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "数值超出范围！");
        // A factor above 1 is taken as typed.
        f.Edit1->setText(QStringLiteral("加价"));
        f.Edit2->setText(QStringLiteral("1.2"));
        f.saveButton()->click();
        return int(QDialog::Rejected);
    });
    runLevels([](TFdj1 &l) {
        EXPECT_EQ(s(l.windowTitle()), "会员等级设置");
        // xin opens the level dialog for adding.
        press(l, "xin");
    });
    EXPECT_EQ(levels(), (QStringList{"无卡顾客=" + z("1"), "金卡=" + z("0.85"), "加价=" + z("1.2")}));
}

TEST_F(LevelTest, TheDefaultLevelCanBeNeitherEditedNorDeleted)
{
    addLevel(QStringLiteral("金卡"), "0.9");
    const std::pair<const char *, const char *> cases[] = {{"N1", "不可修改默认等级！"},
                                                           {"N2", "不可删除默认等级！"},
                                                           {"chu", "不可删除默认等级！"}};
    for (const auto &[action, message] : cases) {
        SCOPED_TRACE(action);
        msgs.clear();
        runLevels([&, action = action](TFdj1 &l) {
            l.dataset()->locate(QStringLiteral("dj"), QStringLiteral("无卡顾客"));
            // Popup items are named N1 and N2 and the button is chu, so the first letter decides
            // how the case is fired.
            if (QByteArray(action).startsWith('N'))
                popup(l, action);
            else
                press(l, action);
        });
        EXPECT_EQ(s(msgs.lastText()), message);
    }
    // Each refusal comes before the level dialog could open.
    EXPECT_FALSE(dialogs.seen.contains(QStringLiteral("TFtjdj1")));
    EXPECT_EQ(levels().size(), 2);
}

// Renaming 银卡 to the existing 金卡 is accepted, because only adding refuses a duplicate name.
TEST_F(LevelTest, EditClosesAndMayTakeAnotherLevelsName)
{
    addLevel(QStringLiteral("金卡"), "0.9");
    addLevel(QStringLiteral("银卡"), "0.95");
    bool closed = false;
    dialogs.on("TFtjdj1", [&](QDialog &d) {
        auto &f = static_cast<TFtjdj1 &>(d);
        EXPECT_EQ(s(f.windowTitle()), "修改会员等级");
        EXPECT_EQ(s(f.Edit1->text()), "银卡");
        EXPECT_EQ(s(f.Edit2->text()), "0.95");
        f.Edit1->setText(QStringLiteral("金卡"));
        f.Edit2->setText(QStringLiteral("0.8"));
        f.saveButton()->click();
        closed = !f.isVisible();
        return int(QDialog::Rejected);
    });
    runLevels([](TFdj1 &l) {
        l.dataset()->locate(QStringLiteral("dj"), QStringLiteral("银卡"));
        popup(l, "N1");
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
    EXPECT_EQ(levels(), (QStringList{"无卡顾客=" + z("1"), "金卡=" + z("0.9"), "金卡=" + z("0.8")}));
}

TEST_F(LevelTest, DeleteAsksAndLeavesTheMembersOfTheLevelAlone)
{
    addLevel(QStringLiteral("金卡"), "0.9");
    addMember("1001", "张三", "金卡");
    const auto deleteGold = [](TFdj1 &l) {
        l.dataset()->locate(QStringLiteral("dj"), QStringLiteral("金卡"));
        press(l, "chu");
    };
    // The first confirmation is answered Cancel. The second run's is not, and the level goes.
    msgs.answers.push_back(Msg::Answer::Cancel);
    runLevels(deleteGold);
    EXPECT_EQ(s(msgs.lastText()), "确定要删除此等级么？");
    EXPECT_EQ(levels().size(), 2);
    runLevels(deleteGold);
    EXPECT_EQ(levels().size(), 1);
    // The member keeps the name of the deleted level.
    EXPECT_EQ(s(one(QStringLiteral("select dj from kh where bm = '1001'"))), "金卡");

    // With no level left there is nothing to choose.
    ASSERT_TRUE(db.connection().exec(QStringLiteral("delete from dj")));
    msgs.clear();
    // With dj empty, xuan chooses nothing and the callback never runs.
    EXPECT_EQ(s(runLevels([](TFdj1 &l) { press(l, "xuan"); })), "");
    EXPECT_EQ(s(msgs.lastText()), "没有等级可选择！");
}

// A member's zk is a copy taken when a level is chosen. Changing the level's factor later leaves
// the member at the old value until the level is chosen again.
TEST_F(LevelTest, AMemberKeepsTheDiscountItWasGivenUntilTheLevelIsChosenAgain)
{
    addLevel(QStringLiteral("金卡"), "0.9");
    const auto chooseGold = [](TFdj1 &l) {
        l.dataset()->locate(QStringLiteral("dj"), QStringLiteral("金卡"));
        // Enter on the current row chooses 金卡 and closes the window with it.
        l.grid()->enterPressed(l.dataset()->current());
    };
    dialogs.on("TFdj1", [&](QDialog &d) {
        chooseGold(static_cast<TFdj1 &>(d));
        return int(QDialog::Rejected);
    });
    TFkh1 w;
    {
        TFtjkh1 f(&w);
        f.prepareAdd();
        f.bm->setText(QStringLiteral("1001"));
        // SpeedButton1 opens the level window, and the handler above chooses 金卡 with its 0.9.
        f.SpeedButton1->click();
        f.saveButton()->click();
    }
    // The level's factor changes to 0.8 straight in the table.
    ASSERT_TRUE(db.connection().exec(QStringLiteral("update dj set zk = :zk where dj = '金卡'"),
                                     {{":zk", Money::parse(u"0.8")}}));
    const QString member = QStringLiteral("select zk from kh where bm = '1001'");
    EXPECT_EQ(s(one(member)), "0.9");

    // Editing needs the administrator, whereas the add above ran without a login.
    logInAs(QStringLiteral("系统管理员"));
    TFkh1::query();
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("bm"), QStringLiteral("1001")));
    {
        TFtjkh1 f(&w);
        f.prepareEdit();
        EXPECT_EQ(s(f.zk->text()), "0.9");
        // Saving without choosing a level again keeps the member at 0.9.
        f.saveButton()->click();
    }
    EXPECT_EQ(s(one(member)), "0.9");
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("bm"), QStringLiteral("1001")));
    {
        TFtjkh1 f(&w);
        f.prepareEdit();
        // Double-clicking the level field opens the level window again, and choosing 金卡 brings its
        // current 0.8.
        QTest::mouseDClick(f.dj, Qt::LeftButton);
        EXPECT_EQ(s(f.zk->text()), "0.8");
        f.saveButton()->click();
    }
    EXPECT_EQ(s(one(member)), "0.8");
}

} // namespace
