// The member birthday reminder.
#include "app/shellfixture.h"

#include "admin/Utixing1.h"
#include "admin/birthdays.h"
#include "reports/Udypreview1.h"
#include "support/exportcapture.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

namespace {

// Operator name that each shell test passes to mainWindowFor, with a password, to open the main
// window as that operator.
const QString Admin = QStringLiteral("系统管理员");

// Each case lists Birthdays::monthDay(today, k) for k from zero up to Birthdays::Days as MMDD
// text. Every expected list has five entries, so this test also holds Days to five. From 28
// December 2026 the fifth day wraps to 0101. From 28 February 2024 the leap day 0229 appears,
// while in 2023 the list goes straight from 0228 to 0301.
TEST(Birthdays, FiveDaysRollOverMonthAndYearEnds)
{
    const struct
    {
        QDate today;
        QStringList days;
    } cases[] = {
        {{2026, 12, 28}, {"1228", "1229", "1230", "1231", "0101"}},
        {{2024, 2, 28}, {"0228", "0229", "0301", "0302", "0303"}},
        {{2023, 2, 28}, {"0228", "0301", "0302", "0303", "0304"}},
        {{2026, 12, 30}, {"1230", "1231", "0101", "0102", "0103"}},
    };
    for (const auto &c : cases) {
        QStringList days;
        for (int k = 0; k < Birthdays::Days; ++k)
            days << Birthdays::monthDay(c.today, k);
        // The date goes into the failure message so a failing case names its today.
        EXPECT_EQ(days, c.days) << c.today.toString(Qt::ISODate).toStdString();
    }
}

// Fixture over ShellTest, which supplies db, msgs and mainWindowFor. member writes kh rows
// straight into the database, shown reads what the reminder's dataset dm->AQkh1 holds, and
// reminder finds the reminder window among the main window's MDI children.
class BirthdayTest : public ShellTest
{
protected:
    // Inserts one member with code bm, name 会员 followed by bm, birth date csrq and status ztbj (可用
    // unless given). csrq is stored exactly as passed, so a test can store forms the reminder must
    // not match.
    void member(const QString &bm, const QString &csrq, const QString &ztbj = QStringLiteral("可用"))
    {
        ASSERT_TRUE(db.connection().exec(QStringLiteral("insert into kh (bm, mc, csrq, ztbj) values (:bm, :mc, :c, :z)"),
                                         {{":bm", bm}, {":mc", QStringLiteral("会员") + bm}, {":c", csrq}, {":z", ztbj}}));
    }
    // Reads the bm column of every record in dm->AQkh1, in dataset order, which is the list the
    // reminder window currently shows.
    QStringList shown()
    {
        QStringList out;
        Dataset &q = dm->AQkh1;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, q.columnIndex(QStringLiteral("bm"))).toText();
        return out;
    }
    // Null when the main window opened no reminder, which is how NoBirthdayNoReminder detects that
    // it was skipped.
    TFtixing1 *reminder(TFmain1 &w) { return w.mdiArea()->findChild<TFtixing1 *>(); }
};

// From 28 December 2026 the window is 1228 through 0101. Member 1 (1227) is a day too early and
// member 2 (0102) falls on the sixth day. Member 3 is stored with dashes, so it never forms an
// MMDD key. Only member 4 (0101) turns the check true.
TEST_F(BirthdayTest, CheckFindsMembersWithinFiveDaysOnly)
{
    const QDate dec28(2026, 12, 28);
    EXPECT_FALSE(Birthdays::anyWithin(db.connection(), dec28));
    member(QStringLiteral("1"), QStringLiteral("19811227")); // yesterday
    member(QStringLiteral("2"), QStringLiteral("19810102")); // the sixth day
    member(QStringLiteral("3"), QStringLiteral("1981-01-01")); // another form never matches
    EXPECT_FALSE(Birthdays::anyWithin(db.connection(), dec28));
    member(QStringLiteral("4"), QStringLiteral("19900101"));
    EXPECT_TRUE(Birthdays::anyWithin(db.connection(), dec28));
    // 29 February in a leap year is the second day from 28 February.
    member(QStringLiteral("5"), QStringLiteral("20000229"));
    // From 27 February 2024 the days run 0227, 0228, 0229, 0301, 0302, so the leap-day member
    // matches.
    EXPECT_TRUE(Birthdays::anyWithin(db.connection(), QDate(2024, 2, 27)));
}

// Member 5 is born on 29 February and member 6 on 28 February. In a year with no 29th both are
// listed on 28 February. In a leap year each keeps its own day, and 1 March lists neither.
TEST_F(BirthdayTest, ALeapDayBirthdayIsKeptOnTheTwentyEighthOfACommonYear)
{
    member(QStringLiteral("5"), QStringLiteral("20000229"));
    member(QStringLiteral("6"), QStringLiteral("19990228"));
    // Checked from a week before: 28 February is outside the five days.
    EXPECT_FALSE(Birthdays::anyWithin(db.connection(), QDate(2023, 2, 21)));
    EXPECT_TRUE(Birthdays::anyWithin(db.connection(), QDate(2023, 2, 25)));
    const struct
    {
        QDate day;
        QStringList members;
    } days[] = {
        {{2023, 2, 28}, {QStringLiteral("5"), QStringLiteral("6")}}, // no 29th: both on the 28th
        {{2024, 2, 28}, {QStringLiteral("6")}},                       // a leap year keeps its own day
        {{2024, 2, 29}, {QStringLiteral("5")}},
        {{2023, 3, 1}, {}},
    };
    for (const auto &d : days) {
        Dataset q(db.connection(), QStringLiteral("kh"));
        // Runs the reminder's per-day statement with offset 0, so the day queried is d.day itself,
        // in a fresh Dataset on kh rather than through the window.
        ASSERT_TRUE(q.setStatement(Birthdays::dayStatement(), Birthdays::dayBindings(d.day, 0)));
        ASSERT_TRUE(q.open());
        QStringList got;
        for (int r = 0; r < q.recordCount(); ++r)
            got << q.valueAt(r, q.columnIndex(QStringLiteral("bm"))).toText();
        EXPECT_EQ(got, d.members) << d.day.toString(Qt::ISODate).toStdString();
    }
}

// The clock is pinned so that birthdays 1228, 1230, 1231 and 0101 fall on days one, three, four
// and five. Member 11 is marked 不可用 yet is the one listed for the day after tomorrow, so the
// status does not filter the list.
TEST_F(BirthdayTest, ReminderOpensAtFirstShowingOnTheDayAfterTomorrow)
{
    Clock::pin(QDateTime(QDate(2026, 12, 28), QTime(9, 0)));
    member(QStringLiteral("10"), QStringLiteral("19801228"));
    member(QStringLiteral("11"), QStringLiteral("19851230"), QStringLiteral("不可用"));
    member(QStringLiteral("12"), QStringLiteral("19951231"));
    member(QStringLiteral("13"), QStringLiteral("19700101"));
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    TFtixing1 *t = reminder(w);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("5天内会员生日提醒"));
    EXPECT_EQ(t->ST1->text(), QStringLiteral("后天生日的会员"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("11")});
    // Status panel 1 holds the number of members listed; the loop below checks it against each
    // day's count.
    EXPECT_EQ(t->panelText(1), QStringLiteral("1"));
    EXPECT_EQ(t->panelText(3), QStringLiteral("默认显示后天生日的会员"));

    const struct
    {
        const char *button;
        QString label;
        QStringList members;
    } days[] = {
        {"SB77", QStringLiteral("今天生日的会员"), {QStringLiteral("10")}},
        {"SB66", QStringLiteral("明天生日的会员"), {}},
        {"SB44", QStringLiteral("第四天生日的会员"), {QStringLiteral("12")}},
        {"SB33", QStringLiteral("第五天生日的会员"), {QStringLiteral("13")}},
    };
    // SB77, SB66, SB44 and SB33 choose today, tomorrow, the fourth and the fifth day. Each click
    // relabels ST1 and requeries. Tomorrow (1229) has no member.
    for (const auto &d : days) {
        t->button(QString::fromLatin1(d.button))->click();
        EXPECT_EQ(t->ST1->text(), d.label);
        EXPECT_EQ(shown(), d.members) << d.button;
        EXPECT_EQ(t->panelText(1), QString::number(d.members.size()));
    }
    // Printing an empty day is refused.
    t->button(QStringLiteral("SB66"))->click();
    // Cleared so that the check below sees only what the print button says.
    msgs.clear();
    // SB88 prints; tomorrow was chosen just before, so the list is empty.
    t->button(QStringLiteral("SB88"))->click();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("没有数据可打印，请先查询！")});
    EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("警告"));
}

// The print and the export carry the members of the day shown, and only them.
TEST_F(BirthdayTest, PrintAndExportTheDayShown)
{
    // Only member 10 (today) and member 12 (fourth day) exist, and SB77 chooses today. The print
    // and the export must therefore contain 会员10 and not 会员12.
    Clock::pin(QDateTime(QDate(2026, 12, 28), QTime(9, 0)));
    member(QStringLiteral("10"), QStringLiteral("19801228"));
    member(QStringLiteral("12"), QStringLiteral("19951231"));
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    TFtixing1 *t = reminder(w);
    ASSERT_NE(t, nullptr);
    t->button(QStringLiteral("SB77"))->click(); // today

    QStringList texts;
    // The print preview opens as a modal dialog. The handler collects the text of every page of
    // its report and returns Rejected to close it.
    Modal::setHandler([&](QDialog &d) {
        if (auto *p = qobject_cast<TFdyPreview1 *>(&d))
            for (const auto &page : p->report().pages)
                texts << page.texts();
        return int(QDialog::Rejected);
    });
    t->button(QStringLiteral("SB88"))->click();
    // Resets the handler so it applies only to this print click.
    Modal::setHandler({});
    EXPECT_TRUE(texts.contains(QStringLiteral("会员10"))) << texts.join(u' ').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("会员12")));

    // SB99 exports; exportedCells gathers the cells written while the lambda runs.
    const QStringList cells = TestSupport::exportedCells([&] { t->button(QStringLiteral("SB99"))->click(); });
    EXPECT_TRUE(cells.contains(QStringLiteral("会员10"))) << cells.join(u' ').toStdString();
    EXPECT_FALSE(cells.contains(QStringLiteral("会员12")));
}

// Counting 28 December 2026 as the first day, 0103 is the seventh day, outside the window, so the
// main window opens no reminder.
TEST_F(BirthdayTest, NoBirthdayNoReminder)
{
    Clock::pin(QDateTime(QDate(2026, 12, 28), QTime(9, 0)));
    member(QStringLiteral("10"), QStringLiteral("19800103"));
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    EXPECT_EQ(reminder(w), nullptr);
}

} // namespace
