// The member query and the member picker.
#include "memberfixture.h"

#include "members/Ucxkh1.h"
#include "members/Udj1.h"
#include "members/Ukh1.h"
#include "members/Ukh2.h"
#include "members/Utjkh1.h"
#include "members/memberqueries.h"
#include "widgets/daterange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class MemberQueryTest : public MemberTest
{
protected:
    void SetUp() override
    {
        // Runs first so the base fixture is ready before members are added. The row with card "0",
        // which every unfiltered case also lists, is not added by this method.
        MemberTest::SetUp();
        // bm, mc, mark, birthday, balance, opened, phone
        addMember("1001", "张三", "无卡顾客", "可用", "19800101", "10", "2026-01-05", "13800");
        // 1002 is the only blocked member and the only phone starting with 139. Its 31 December
        // birthday is what the New Year's Eve test finds as "today".
        addMember("1002", "李四", "无卡顾客", "不可用", "19901231", "20", "2026-03-01", "13900");
        // The underscore in the name and the percent sign in the next card check that LIKE
        // wildcards typed by the operator match only themselves: "_" finds 1003 alone, "%" finds
        // 10%4 alone.
        addMember("1003", "王_五", "无卡顾客", "可用", "19850314", "30", "2026-03-10");
        // Birthday 16 March is two days after the date the birthday cases treat as today (1003's
        // 14 March), so combo index 3 means "in two days".
        addMember("10%4", "赵六", "无卡顾客", "可用", "19700316", "40", "2026-03-14");
    }
};

// Each case opens the query dialog through the list's toolbar and sets one condition. It then
// checks the cards listed in order, panel 1 (the row count) and panel 3 (the summed balance). For
// example, "card" with 100 lists 1001, 1002 and 1003 but not 10%4, so the balance is 10 + 20 + 30
// = 60.
TEST_F(MemberQueryTest, EachConditionNarrowsTheListAndThePanelsFollow)
{
    // One row of the table: a label for the trace, the change made to the opened dialog, the cards
    // expected in list order, and the expected balance panel text.
    struct Case
    {
        const char *what;
        std::function<void(TFcxkh1 &)> set;
        QStringList cards;
        const char *balance;
    };
    // The unfiltered total of 100 is 10 + 20 + 30 + 40, so card "0" adds nothing. A phone of only
    // spaces is treated as no condition. The March range of 1 to 13 March keeps 1002 (opened on
    // the 1st) and 1003 (the 10th), giving 20 + 30 = 50.
    const Case cases[] = {
        {"nothing", [](TFcxkh1 &) {}, {"0", "1001", "1002", "1003", "10%4"}, "100"},
        {"card", [](TFcxkh1 &d) { d.Edit1->setText("100"); }, {"1001", "1002", "1003"}, "60"},
        {"card %", [](TFcxkh1 &d) { d.Edit1->setText("%"); }, {"10%4"}, "40"},
        {"name _", [](TFcxkh1 &d) { d.Edit2->setText("_"); }, {"1003"}, "30"},
        {"phone", [](TFcxkh1 &d) { d.Edit3->setText("139"); }, {"1002"}, "20"},
        {"blank phone", [](TFcxkh1 &d) { d.Edit3->setText("  "); }, {"0", "1001", "1002", "1003", "10%4"}, "100"},
        {"birthday today", [](TFcxkh1 &d) { d.ComboBox1->setCurrentIndex(1); }, {"1003"}, "30"},
        {"birthday in two days", [](TFcxkh1 &d) { d.ComboBox1->setCurrentIndex(3); }, {"10%4"}, "40"},
        {"usable", [](TFcxkh1 &d) { d.ComboBox2->setCurrentIndex(1); }, {"0", "1001", "1003", "10%4"}, "80"},
        {"blocked", [](TFcxkh1 &d) { d.ComboBox2->setCurrentIndex(2); }, {"1002"}, "20"},
        {"opened in March",
         [](TFcxkh1 &d) {
             // The date range only filters while its check box is ticked; the dialog opens with it
             // unticked.
             d.dateRange()->checkBox()->setChecked(true);
             d.dateRange()->fromEdit()->setDate(QDate(2026, 3, 1));
             d.dateRange()->toEdit()->setDate(QDate(2026, 3, 13));
         },
         {"1002", "1003"}, "50"},
        {"nobody", [](TFcxkh1 &d) { d.Edit2->setText("nobody"); }, {}, "0"},
    };
    // One list window serves every case. The handler's checks on the dialog's defaults show that a
    // condition set in one case does not carry into the next dialog.
    TFkh1 w;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Registered again on each pass so the handler captures the current case; its return value
        // stands in for the dialog's exec result.
        dialogs.on("TFcxkh1", [&](QDialog &d) {
            auto &q = static_cast<TFcxkh1 &>(d);
            EXPECT_EQ(s(q.windowTitle()), "按条件查询");
            EXPECT_FALSE(q.dateRange()->isChecked());
            EXPECT_EQ(s(q.ComboBox1->currentText()), "全部");
            EXPECT_EQ(s(q.Edit1->text()), "");
            c.set(q);
            // The query button both applies the conditions and closes the dialog, which the next
            // line confirms.
            q.queryButton()->click();
            EXPECT_FALSE(q.isVisible());
            return int(QDialog::Accepted);
        });
        w.button(QStringLiteral("SB77"))->click();
        EXPECT_EQ(shownCards(), c.cards);
        // For "nobody" the count panel shows 0 and the balance panel shows 0.
        EXPECT_EQ(s(w.panelText(1)), std::to_string(c.cards.size()));
        EXPECT_EQ(s(w.panelText(3)), c.balance);
    }
}

// Birthday condition 2 means tomorrow; on 31 December that is 1 January. So the match has to cross
// into the next year and finds 1001 (born 19800101).
TEST_F(MemberQueryTest, TomorrowOnNewYearsEveFindsTheFirstOfJanuary)
{
    Clock::pin(QDateTime(QDate(2026, 12, 31), QTime(9, 0)));
    TFcxkh1::Conditions c;
    c.birthday = 2;
    // memberConditions fills these bindings for the clauses it returns, and query needs the same
    // object to run them.
    Bindings b;
    const QStringList where = MemberQueries::memberConditions(c, Clock::today(), b);
    TFkh1::query(where, b);
    EXPECT_EQ(shownCards(), QStringList{"1001"});
    c.birthday = 1; // today, 31 December
    // Cleared so the second call starts from empty bindings rather than those left by the first.
    b.clear();
    TFkh1::query(MemberQueries::memberConditions(c, Clock::today(), b), b);
    EXPECT_EQ(shownCards(), QStringList{"1002"});
}

// An opener with the card-number control each mark names.
struct Opener : QWidget
{
    // The picker finds the control to write into by object name, so the line edit is named after
    // the control the mark expects.
    explicit Opener(const QString &control)
    {
        field = new QLineEdit(this);
        field->setObjectName(control);
    }
    QLineEdit *field;
};

// Marks tjxs and tjcz write into a control named hybm; tjdui and tjysfx write into one named
// Edit1. For each, the chosen card must reach both the opener's field and the callback.
TEST_F(MemberQueryTest, ThePickerWritesTheChosenCardIntoItsOpener)
{
    const std::pair<const char *, const char *> marks[] = {
        {"tjxs", "hybm"}, {"tjcz", "hybm"}, {"tjdui", "Edit1"}, {"tjysfx", "Edit1"}};
    for (const auto &[mark, control] : marks) {
        SCOPED_TRACE(mark);
        Opener opener(QString::fromLatin1(control));
        QString seenMark;
        dialogs.on("TFkh2", [&](QDialog &d) {
            auto &p = static_cast<TFkh2 &>(d);
            EXPECT_EQ(s(p.windowTitle()), "选择会员资料");
            seenMark = p.mark();
            // Blocked members can be chosen.
            p.Edit2->setText(QStringLiteral("李"));
            EXPECT_EQ(shownCards(*p.dataset()), QStringList{"1002"});
            // The handler returns Rejected, yet pick returns true, so pick's result follows the
            // choice made with xuan and not the dialog's return code.
            p.findChild<QPushButton *>(QStringLiteral("xuan"))->click();
            return int(QDialog::Rejected);
        });
        QString handed;
        EXPECT_TRUE(TFkh2::pick(&opener, QString::fromLatin1(mark), [&](const QString &bm) { handed = bm; }));
        EXPECT_EQ(s(seenMark), mark);
        EXPECT_EQ(s(opener.field->text()), "1002");
        EXPECT_EQ(s(handed), "1002");
    }
}

TEST_F(MemberQueryTest, ThePickerSearchesLiterallyAndSaysWhenThereIsNothingToChoose)
{
    // The member list, open meanwhile, keeps its rows.
    DM1->AQkh1.setStatement(QStringLiteral("select * from kh order by id"));
    ASSERT_TRUE(DM1->AQkh1.open());
    const QStringList listed = shownCards();
    Opener opener(QStringLiteral("hybm"));
    dialogs.on("TFkh2", [&](QDialog &d) {
        auto &p = static_cast<TFkh2 &>(d);
        // All five rows, including card 0 and the blocked member, show before any filter.
        EXPECT_EQ(shownCards(*p.dataset()).size(), 5);
        p.Edit1->setText(QStringLiteral("%"));
        EXPECT_EQ(shownCards(*p.dataset()), QStringList{"10%4"});
        p.Edit1->clear();
        p.Edit2->setText(QStringLiteral("_"));
        EXPECT_EQ(shownCards(*p.dataset()), QStringList{"1003"});
        // With nothing matching, xuan shows the warning and leaves the picker open instead of
        // choosing.
        p.Edit2->setText(QStringLiteral("无此人"));
        p.findChild<QPushButton *>(QStringLiteral("xuan"))->click();
        EXPECT_EQ(s(msgs.lastText()), "没有会员可选择！");
        EXPECT_TRUE(p.isVisible());
        return int(QDialog::Rejected);
    });
    // Nothing chosen: pick returns false and the opener's field stays empty.
    EXPECT_FALSE(TFkh2::pick(&opener, QStringLiteral("tjxs")));
    EXPECT_EQ(s(opener.field->text()), "");
    EXPECT_EQ(shownCards(), listed);
    EXPECT_EQ(listed.size(), 5);
}

TEST_F(MemberQueryTest, AMemberAddedFromThePickerNeedsALevelPickedFirst)
{
    // The level added here is the one the level window later chooses; its discount 0.85 is copied
    // into the form.
    addLevel(QStringLiteral("金卡"), "0.85");
    Opener opener(QStringLiteral("hybm"));
    dialogs.on("TFkh2", [&](QDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("xin"))->click();
        return int(QDialog::Rejected);
    });
    dialogs.on("TFtjkh1", [&](QDialog &d) {
        auto &f = static_cast<TFtjkh1 &>(d);
        EXPECT_EQ(s(f.dj->text()), "");
        EXPECT_EQ(s(f.zk->text()), "");
        f.bm->setText(QStringLiteral("5001"));
        // Saving without a level is refused with a message, and the member count stays at the five
        // rows from SetUp.
        f.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "会员等级不可为空！");
        EXPECT_EQ(count("kh"), 5);
        // Enter on the empty level opens the level window; on a chosen one
        // it moves on to the phone.
        QTest::keyClick(f.dj, Qt::Key_Return);
        EXPECT_EQ(s(f.dj->text()), "金卡");
        EXPECT_EQ(s(f.zk->text()), "0.85");
        QTest::keyClick(f.dj, Qt::Key_Return);
        EXPECT_EQ(f.focusWidget(), f.lxdh);
        f.saveButton()->click();
        return int(QDialog::Rejected);
    });
    dialogs.on("TFdj1", [&](QDialog &d) {
        auto &l = static_cast<TFdj1 &>(d);
        l.dataset()->locate(QStringLiteral("dj"), QStringLiteral("金卡"));
        l.findChild<QPushButton *>(QStringLiteral("xuan"))->click();
        return int(QDialog::Rejected);
    });
    TFkh2::pick(&opener, QStringLiteral("tjxs"));
    // The dialogs opened, in order: the picker, the new-member form, then the level window; the
    // second save opens nothing more.
    EXPECT_EQ(dialogs.seen, (QStringList{"TFkh2", "TFtjkh1", "TFdj1"}));
    // The discount is stored as Money's raw integer, so the expected text is built from the parsed
    // 0.85 rather than the literal.
    EXPECT_EQ(s(one(QStringLiteral("select dj || '|' || zk from kh where bm = '5001'"))),
              "金卡|" + std::to_string(Money::parse(u"0.85").raw()));
}

} // namespace
