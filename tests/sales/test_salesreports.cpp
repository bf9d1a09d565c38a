// The consumption detail, the statistics and the employees' commission.
#include "recordsfixture.h"

#include "reports/Udypreview1.h"
#include "sales/Ucxxs1.h"
#include "sales/Ucxxstj1.h"
#include "sales/Uxsfx1.h"
#include "sales/Uxstj1.h"
#include "sales/Uxstj2.h"
#include "widgets/daterange.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

// Four bills: two of today, two of the 5th (a return among them), sold by
// three employees; goods C009 deleted after its sale.
class ReportsTest : public RecordsTest
{
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        exec("insert into yg (xm) values ('王师傅')");
        // Rates are stored raw at four decimals: 50000 is 5 per unit and 1000 is 10 %.
        exec("update sp set slt = 50000, jet = 1000 where txm = 'A001'"); // 5 per unit, 10 % of the amount
        exec("update sp set slt = 5000, jet = 0 where txm = 'B002'");     // 0.5 per unit
        // C009 costs 8 and earns 10 per unit and 50 % of the amount. It is deleted after bill b is
        // posted.
        exec("insert into sp (lb, txm, ppgg, dw, xj, kcsl, kcjg, kcje, jfjs, slt, jet, ztbj) values "
             "('洗护类', 'C009', '染发膏', '盒', 200000, 100000, 80000, 800000, 0, 100000, 5000, '打折')");
        // Bill a is a's defaults: employee 张师傅 and member 1001, as the reports below show.
        line(a, "A001", "3", "100");
        line(a, "S003", "1", "50");
        checkOut({a});
        line(b, "A001", "1", "85");
        line(b, "C009", "1", "20");
        // A line of quantity 0 stays on bill b, so the reports show a line that is neither a sale
        // nor a return.
        line(b, "B002", "0", "30");
        checkOut({b, "2024-03-08", "李师傅", "1003", "赵六"});
        line(c, "A001", "-1", "100");
        checkOut({c, "2024-03-05"});
        for (int i = 0; i < 3; ++i)
            line(d, "B002", "0.0001", "30");
        checkOut({d, "2024-03-05", "王师傅", "1003", "赵六"});
        exec("delete from sp where txm = 'C009'");
    }

    template <class D>
    void runDialog(QWidget *window, const char *button, const std::function<void(D &)> &fill)
    {
        // The handler shows the dialog, lets fill set its fields, presses the query button and
        // returns the dialog's result. D must be the dialog's real class, because dynamic_cast to
        // a reference throws std::bad_cast otherwise.
        Modal::setHandler([&](QDialog &dlg) {
            auto &q = dynamic_cast<D &>(dlg);
            q.show();
            fill(q);
            q.queryButton()->click();
            return q.result();
        });
        click(window, button);
        // The handler is cleared so later modal dialogs are not answered by this fill.
        Modal::setHandler({});
    }

    bool columnShown(ListWindow &w, const char *field)
    {
        const int col = w.grid()->gridModel()->columnOf(QString::fromLatin1(field));
        // A field counts as shown only if the grid has a column for it and that column is not
        // hidden.
        return col >= 0 && !w.grid()->isColumnHidden(col);
    }

    QStringList panels(ListWindow &w, std::initializer_list<int> which)
    {
        QStringList out;
        for (int p : which)
            out << w.panelText(p);
        return out;
    }

    const QString a = QStringLiteral("XS202403080001");
    const QString b = QStringLiteral("XS202403080002");
    const QString c = QStringLiteral("XS202403050001");
    const QString d = QStringLiteral("XS202403050002");
};

TEST_F(ReportsTest, TheDetailOpensOnTodaysBillsAndQueriesByType)
{
    TFxsfx1 &w = open<TFxsfx1>();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("会员消费明细表"));
    // Bills dated today; the two of the 5th, checked out today, are not.
    EXPECT_EQ(shown(*w.dataset(), {"dh", "txm", "sl"}),
              (QStringList{a + "|A001|3", a + "|S003|1", b + "|A001|1", b + "|C009|1", b + "|B002|0"}));
    // The status bar panels are: 0 the label, 2 the quantity 3 + 1 + 1 + 1 + 0 = 6, and 4 the
    // amount 300 + 50 + 85 + 20 + 0 = 455. Panel 5 is the cost 120 + 0 + 40 + 8 + 0 = 168, panel 6
    // the margin 455 - 168 = 287, and panel 7 the note.
    EXPECT_EQ(panels(w, {0, 2, 4, 5, 6, 7}),
              (QStringList{"总计", "6", "455", "168", "287", "默认当天数据"}));
    EXPECT_TRUE(columnShown(w, "cbje") && columnShown(w, "maoli"));
    // Lines not above 0 are red.
    EXPECT_EQ(w.grid()->model()->index(4, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

    struct Case
    {
        int type;
        QStringList lines;
    } cases[] = {
        {0, {a + "|A001|3", a + "|S003|1", b + "|A001|1", b + "|C009|1", b + "|B002|0", c + "|A001|-1",
             d + "|B002|0.0001", d + "|B002|0.0001", d + "|B002|0.0001"}},
        {1, {a + "|A001|3", a + "|S003|1", b + "|A001|1", b + "|C009|1", d + "|B002|0.0001", d + "|B002|0.0001",
             d + "|B002|0.0001"}},
        {2, {c + "|A001|-1"}},
    };
    // The type combo must open on 全部 every time. Type 1 keeps positive quantities, including d's
    // 0.0001 lines but not b's 0 line. Type 2 keeps only c's return.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.type);
        runDialog<TFcxxs1>(&w, "SB77", [&](TFcxxs1 &q) {
            EXPECT_EQ(q.ComboBox1->currentText(), QStringLiteral("全部"));
            q.ComboBox1->setCurrentIndex(k.type);
        });
        EXPECT_EQ(shown(*w.dataset(), {"dh", "txm", "sl"}), k.lines);
    }
    // The panels follow the last query, which was returns only.
    EXPECT_EQ(panels(w, {2, 4}), (QStringList{"-1", "-100"}));

    // Member, code, name and employee together, in a date range.
    runDialog<TFcxxs1>(&w, "SB77", [](TFcxxs1 &q) {
        q.Edit4->setText(QStringLiteral("1001"));
        q.Edit1->setText(QStringLiteral("A0"));
        q.Edit2->setText(QStringLiteral("洗发"));
        q.Edit3->setText(QStringLiteral("张"));
        q.dateRange()->checkBox()->setChecked(true);
        q.dateRange()->fromEdit()->setDate(QDate(2024, 3, 1));
        q.dateRange()->toEdit()->setDate(QDate(2024, 3, 5));
    });
    // The member, code, name and employee filters combine with the date range. Only c's return of
    // A001 by 张师傅 for member 1001 on the 5th passes all of them.
    EXPECT_EQ(shown(*w.dataset(), {"dh", "txm", "sl"}), QStringList{c + "|A001|-1"});

    // Printed with the totals of the status bar.
    QStringList printed;
    // The handler copies the text of the preview's first page and rejects the dialog, so nothing
    // is printed.
    Modal::setHandler([&](QDialog &dlg) {
        if (auto *p = qobject_cast<TFdyPreview1 *>(&dlg))
            printed = p->report().pages.value(0).texts();
        return int(QDialog::Rejected);
    });
    click(&w, "SB88");
    Modal::setHandler({});
    for (const char *text : {"示例美容美发店会员消费明细", "2024-03-05", "洗发水", "-1", "-100"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << " in " << s(printed.join(u','));
    // With the dataset closed, printing and SB99 both refuse with the same message.
    w.dataset()->close();
    msgs.clear();
    click(&w, "SB88");
    click(&w, "SB99");
    EXPECT_EQ(msgs.texts(), QStringList(2, QStringLiteral("数据表未打开，请先查询！")));
}

TEST_F(ReportsTest, StatisticsGroupedThreeWaysAndByType)
{
    TFxstj1 &w = open<TFxstj1>();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("销售统计表"));
    EXPECT_FALSE(w.dataset()->isOpen());
    EXPECT_FALSE(columnShown(w, "fenzu"));

    struct Case
    {
        const char *name;
        // The numbers in the rows below show the rounding. B002's three 0.0001 lines sum to 0.0003
        // pieces. Their amount, 0.0001 × 30 rounded to 0.00 each, is 0, while their cost stays at
        // four decimals: 3 × 0.0012 = 0.0036. A001 nets 3 + 1 - 1 = 3 pieces, 300 + 85 - 100 =
        // 285, and cost 3 × 40 = 120.
        int group; // 0 none, 1 member, 2 employee
        int type;
        QStringList rows; // fenzu|txm|zsl|zje|zcb|zmaoli
        QStringList totals;
        const char *groupTitle;
    } cases[] = {
        {"every line per goods item",
         0,
         0,
         {"|A001|3|285|120|165", "|B002|0.0003|0|0.0036|-0.0036", "|C009|1|20|8|12", "|S003|1|50|0|50"},
         {"5.0003", "355", "128.0036", "226.9964"},
         ""},
        {"per member",
         1,
         0,
         {"1001|A001|2|200|80|120", "1001|S003|1|50|0|50", "1003|A001|1|85|40|45", "1003|B002|0.0003|0|0.0036|-0.0036",
          "1003|C009|1|20|8|12"},
         {"5.0003", "355", "128.0036", "226.9964"},
         "会员卡号"},
        {"per employee",
         2,
         0,
         {"张师傅|A001|2|200|80|120", "张师傅|S003|1|50|0|50", "李师傅|A001|1|85|40|45", "李师傅|B002|0|0|0|0",
          "李师傅|C009|1|20|8|12", "王师傅|B002|0.0003|0|0.0036|-0.0036"},
         {"5.0003", "355", "128.0036", "226.9964"},
         "经办人"},
        {"returns only", 0, 2, {"|A001|-1|-100|-40|-60"}, {"-1", "-100", "-40", "-60"}, ""},
        {"sales only",
         0,
         1,
         {"|A001|4|385|160|225", "|B002|0.0003|0|0.0036|-0.0036", "|C009|1|20|8|12", "|S003|1|50|0|50"},
         {"6.0003", "455", "168.0036", "286.9964"},
         ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        msgs.clear();
        runDialog<TFcxxstj1>(&w, "SB66", [&](TFcxxstj1 &q) {
            // Each opening of the dialog starts ungrouped, whatever the previous run chose.
            EXPECT_TRUE(q.RB1->isChecked());
            (k.group == 0 ? q.RB1 : k.group == 1 ? q.RB2 : q.RB3)->setChecked(true);
            // Type 1 drops c's return, so A001 becomes 4 pieces, 385, cost 160 and margin 225. The
            // totals rise by 1 and 100 accordingly.
            q.ComboBox1->setCurrentIndex(k.type);
        });
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("统计完毕！")});
        const QStringList fields{"fenzu", "txm", "zsl", "zje", "zcb", "zmaoli"};
        QStringList got = shown(*w.dataset(), fields);
        EXPECT_EQ(got, k.rows);
        EXPECT_EQ(panels(w, {2, 3, 4, 5}), k.totals);
        // The group column is shown only when grouping, and its header names the grouping; it is
        // empty when ungrouped.
        EXPECT_EQ(columnShown(w, "fenzu"), k.group != 0);
        EXPECT_EQ(w.grid()->gridModel()->headerData(w.grid()->gridModel()->columnOf(QStringLiteral("fenzu")),
                                                    Qt::Horizontal)
                      .toString(),
                  QString::fromUtf8(k.groupTitle));
        // Returns are red.
        EXPECT_EQ(w.grid()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>() == QColor(255, 0, 0),
                  k.type == 2);
    }
}

TEST_F(ReportsTest, TheDetailOfARowListsItsLinesInTheRangeOfThatRunOnly)
{
    TFxstj1 &w = open<TFxstj1>();
    // Per employee, today only: 李师傅's A001 is one line.
    runDialog<TFcxxstj1>(&w, "SB66", [](TFcxxstj1 &q) {
        q.RB3->setChecked(true);
        q.dateRange()->checkBox()->setChecked(true);
        q.dateRange()->fromEdit()->setDate(QDate(2024, 3, 8));
    });
    EXPECT_EQ(w.rq1->text(), QStringLiteral("2024-03-08"));
    EXPECT_EQ(w.rq2->text(), QStringLiteral("2024-03-08"));
    // The detail opened from a row keeps that row's group and the run's range. For 张师傅 on the 8th
    // that is a's single A001 line: 3 pieces, 300, cost 120, margin 180.
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("fenzu"), QStringLiteral("张师傅")));
    click(&w, "SB77");
    TFxsfx1 *lines = find<TFxsfx1>();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(shown(*lines->dataset(), {"dh", "txm", "sl", "jsr"}), QStringList{a + "|A001|3|张师傅"});
    EXPECT_EQ(panels(*lines, {2, 4, 5, 6}), (QStringList{"3", "300", "120", "180"}));

    // The next run without a range forgets it: the detail has every line.
    runDialog<TFcxxstj1>(&w, "SB66", [](TFcxxstj1 &) {});
    // A run without a range clears the labels, and the detail for A001 then lists every date.
    EXPECT_EQ(w.rq1->text(), QString());
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("txm"), QStringLiteral("A001")));
    emit w.grid()->rowDoubleClicked(w.dataset()->current());
    // The same detail window is reused and requeried rather than a second one opened.
    EXPECT_EQ(find<TFxsfx1>(), lines);
    EXPECT_EQ(shown(*lines->dataset(), {"dh", "txm", "sl"}), (QStringList{a + "|A001|3", b + "|A001|1", c + "|A001|-1"}));
    // 3 + 1 - 1 = 3 pieces and 300 + 85 - 100 = 285.
    EXPECT_EQ(panels(*lines, {2, 4}), (QStringList{"3", "285"}));

    // Closed and empty results.
    msgs.clear();
    runDialog<TFcxxstj1>(&w, "SB66", [](TFcxxstj1 &q) { q.Edit1->setText(QStringLiteral("没有")); });
    msgs.clear();
    // On an empty result SB77 shows no message; only printing complains.
    click(&w, "SB77");
    click(&w, "SB88");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("没有数据可打印，请先统计！")});
    w.dataset()->close();
    msgs.clear();
    for (const char *button : {"SB77", "SB88", "SB99"})
        click(&w, button);
    EXPECT_EQ(msgs.texts(), QStringList(3, QStringLiteral("数据表未打开，请先统计！")));
}

// Quantity × the goods' rate per unit plus amount × its rate on the amount,
// summed exactly: 3 units for 300 at 5 and 10 % earn 45.00; a return of one
// unit for 100 brings it to 30; goods deleted since earn nothing.
TEST_F(ReportsTest, CommissionPerEmployee)
{
    TFxstj2 &w = open<TFxstj2>();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("员工提成表"));
    // Before the first run the panels show zeros at two decimals.
    EXPECT_EQ(panels(w, {2, 3, 4}), (QStringList{"0.00", "0.00", "0.00"}));
    EXPECT_FALSE(w.range->isChecked());

    auto result = [&] { return shown(*w.dataset(), {"yuangong", "sltc", "jetc", "ztc"}); };
    w.range->checkBox()->setChecked(true);
    w.range->fromEdit()->setDate(QDate(2024, 3, 8));
    w.BB1->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("统计完毕！"));
    // 李师傅 earns 1 × 5 = 5 on A001 and 10 % of 85 = 8.5. The deleted C009 and the 0-quantity B002
    // line add nothing.
    EXPECT_EQ(result(), (QStringList{"张师傅|15|30|45", "李师傅|5|8.5|13.5"}));
    EXPECT_EQ(w.dataset()->money(QStringLiteral("ztc")).toFixed2(), QStringLiteral("45.00"));

    // Over every line: the return counts; three lines of 0.0001 at 0.5 each
    // come to 0.00015, rounded once to 0.0002.
    w.range->checkBox()->setChecked(false);
    w.BB1->click();
    EXPECT_EQ(result(), (QStringList{"张师傅|10|20|30", "李师傅|5|8.5|13.5", "王师傅|0.0002|0|0.0002"}));
    // The totals are 10 + 5 + 0.0002 = 15.0002, 20 + 8.5 = 28.5, and 30 + 13.5 + 0.0002 = 43.5002.
    EXPECT_EQ(panels(w, {2, 3, 4}), (QStringList{"15.0002", "28.5", "43.5002"}));

    w.Edit1->setText(QStringLiteral("李"));
    w.BB1->click();
    EXPECT_EQ(result(), QStringList{"李师傅|5|8.5|13.5"});

    // Nothing to print until a run found rows.
    w.Edit1->setText(QStringLiteral("'%_"));
    // A name filter of a quote, a percent and an underscore is matched literally and finds nobody.
    w.BB1->click();
    EXPECT_TRUE(result().isEmpty());
    msgs.clear();
    w.BB2->click();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("没有数据可打印，请先统计！")});
}

TEST_F(ReportsTest, StatisticsAndCommissionThatCannotBeReadSaySoAndNeverFinished)
{
    TFxstj1 &w = open<TFxstj1>();
    TFxstj2 &c = open<TFxstj2>();
    // Renaming xsfx makes both reports' reads fail.
    exec("alter table xsfx rename to xsfx_gone");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "statistics" : "commission");
        msgs.clear();
        if (run == 0)
            runDialog<TFcxxstj1>(&w, "SB66", [](TFcxxstj1 &) {});
        else
            c.BB1->click();
        // Each failure shows one 错误 message naming the table, and no 统计完毕. The panels stay empty,
        // not zero, so no finished totals are shown.
        ASSERT_EQ(msgs.messages.size(), 1u) << msgs.texts().join(u'|').toStdString();
        EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("错误"));
        EXPECT_TRUE(msgs.messages[0].text.startsWith(QStringLiteral("数据读取失败："))) << msgs.messages[0].text.toStdString();
        EXPECT_TRUE(msgs.messages[0].text.contains(QStringLiteral("xsfx")));
    }
    EXPECT_EQ(panels(w, {2, 3}), (QStringList{"", ""}));
    EXPECT_EQ(panels(c, {2, 3, 4}), (QStringList{"", "", ""}));
}

TEST_F(ReportsTest, AnOperatorOtherThanTheAdministratorSeesNoCostOrProfit)
{
    // Any operator other than the administrator gets the cost and margin columns hidden, and
    // panels 5 and 6 left empty.
    logIn(QStringLiteral("店长"));
    TFxsfx1 &lines = open<TFxsfx1>();
    EXPECT_FALSE(columnShown(lines, "cbje") || columnShown(lines, "maoli"));
    EXPECT_EQ(panels(lines, {2, 4, 5, 6}), (QStringList{"6", "455", "", ""}));

    TFxstj1 &w = open<TFxstj1>();
    runDialog<TFcxxstj1>(&w, "SB66", [](TFcxxstj1 &q) { q.RB3->setChecked(true); });
    EXPECT_FALSE(columnShown(w, "zcb") || columnShown(w, "zmaoli"));
    EXPECT_TRUE(columnShown(w, "zsl") && columnShown(w, "fenzu"));
    EXPECT_EQ(panels(w, {2, 3, 4, 5}), (QStringList{"5.0003", "355", "", ""}));
    ASSERT_TRUE(w.dataset()->first());
    // The first row grouped by employee is 张师傅's A001. Since this run has no range, its detail has
    // 3 - 1 = 2 pieces and 300 - 100 = 200.
    click(&w, "SB77");
    EXPECT_FALSE(columnShown(lines, "cbje") || columnShown(lines, "maoli"));
    EXPECT_EQ(panels(lines, {2, 4, 5, 6}), (QStringList{"2", "200", "", ""}));
}

} // namespace

namespace {

TEST_F(ReportsTest, StatisticsAndCommissionPrintTheirRows)
{
    TFxstj1 &w = open<TFxstj1>();
    runDialog<TFcxxstj1>(&w, "SB66", [](TFcxxstj1 &q) { q.RB3->setChecked(true); });
    QString shownDialog;
    QStringList printed;
    Modal::setHandler([&](QDialog &d) {
        shownDialog = d.objectName();
        if (auto *p = qobject_cast<TFdyPreview1 *>(&d))
            printed = p->report().pages.value(0).texts();
        return int(QDialog::Rejected);
    });
    click(&w, "SB88");
    // The statistics print opens the dialog named StandardPreview.
    EXPECT_EQ(shownDialog, QStringLiteral("StandardPreview"));

    TFxstj2 &c = open<TFxstj2>();
    c.BB1->click();
    c.BB2->click();
    // The handler stayed installed, so printed now holds the commission preview's page, and the
    // texts checked below come from that report.
    Modal::setHandler({});
    for (const char *text : {"示例美容美发店员工提成表", "张师傅", "李师傅", "王师傅", "15.0002", "28.5", "43.5002"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << " in " << s(printed.join(u','));
}

} // namespace
