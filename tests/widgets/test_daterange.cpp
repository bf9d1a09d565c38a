#include "core/clock.h"
#include "kitfixture.h"
#include "widgets/daterange.h"
#include "widgets/querydialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct DateRangeTest : ::testing::Test
{
    DateRangeTest()
    {
        ensureApplication();
        Clock::pin(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
    }
    ~DateRangeTest() override { Clock::pin({}); }

    // Picks a date in a date field's calendar, the way a click on a day does:
    // the calendar opens, the day is chosen, the calendar closes.
    static void pick(QDateEdit *edit, QDate date)
    {
        QCalendarWidget *cal = edit->calendarWidget();
        cal->window()->show();
        emit cal->clicked(date);
        if (cal->window()->isVisible())
            cal->window()->hide();
        ASSERT_EQ(edit->date(), date);
    }
};

TEST_F(DateRangeTest, DefaultsToTheLastMonthUnticked)
{
    DateRange r;
    EXPECT_FALSE(r.isChecked());
    EXPECT_EQ(s(r.fromText()), "2026-02-28");
    EXPECT_EQ(s(r.toText()), "2026-03-31");
    EXPECT_EQ(r.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->text(), QStringLiteral("日期从"));
    EXPECT_EQ(r.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1")), r.fromEdit());
    EXPECT_EQ(r.findChild<QDateEdit *>(QStringLiteral("DateTimePicker2")), r.toEdit());
}

TEST_F(DateRangeTest, ClosingOneCalendarPullsTheOtherDateAlong)
{
    DateRange r;
    r.show();
    // A from-date after the to-date moves the to-date up to it.
    pick(r.fromEdit(), QDate(2026, 4, 10));
    EXPECT_EQ(r.to(), QDate(2026, 4, 10));
    // A from-date before it leaves it.
    pick(r.fromEdit(), QDate(2026, 4, 1));
    EXPECT_EQ(r.to(), QDate(2026, 4, 10));
    // A to-date before the from-date moves the from-date down to it.
    pick(r.toEdit(), QDate(2026, 3, 15));
    EXPECT_EQ(r.from(), QDate(2026, 3, 15));
    pick(r.toEdit(), QDate(2026, 3, 20));
    EXPECT_EQ(r.from(), QDate(2026, 3, 15));
}

class NameQuery : public QueryDialog
{
public:
    NameQuery()
    {
        name = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("姓名"));
        range = addDateRange();
    }
    QLineEdit *name;
    DateRange *range;
    int runs = 0;

protected:
    void runQuery() override
    {
        ++runs;
        accept();
    }
};

TEST_F(DateRangeTest, QueryDialogCaptionButtonsAndKeys)
{
    NameQuery d;
    d.show();
    EXPECT_EQ(s(d.windowTitle()), "按条件查询");
    EXPECT_EQ(s(d.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->text()), "查询");
    EXPECT_EQ(s(d.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->text()), "关闭");
    // Enter runs through the name, the box and both dates, then queries.
    QTest::keyClick(d.name, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.range->checkBox());
    QTest::keyClick(d.range->checkBox(), Qt::Key_Return);
    QTest::keyClick(d.range->fromEdit(), Qt::Key_Return);
    EXPECT_EQ(d.runs, 0);
    QTest::keyClick(d.range->toEdit(), Qt::Key_Return);
    EXPECT_EQ(d.runs, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);

    NameQuery e;
    e.show();
    QTest::keyClick(e.name, Qt::Key_Escape);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.result(), QDialog::Rejected);
    EXPECT_EQ(e.runs, 0);
}

} // namespace
