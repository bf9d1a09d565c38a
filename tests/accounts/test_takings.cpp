// The day's takings: every figure of a day with audited, held and other days'
// rows, the figures opening their lists, print, export and the permission.
#include "app/shellfixture.h"

#include "accounts/Uyyrb1.h"
#include "members/Uczfx1.h"
#include "members/topup.h"
#include "sales/Uxsgl1.h"
#include "reports/Udypreview1.h"
#include "support/application.h"
#include "support/exportcapture.h"
#include "widgets/daterange.h"
#include "widgets/mdichildren.h"

#include <QDateEdit>
#include <QMdiArea>

namespace {

// Used both to log in and as the operator on the top-ups.
const QString Admin = QStringLiteral("系统管理员");

class TakingsTest : public ShellTest
{
protected:
    TakingsTest() { TestSupport::ensureApplication(); }

    void SetUp() override
    {
        ShellTest::SetUp();
        // The clock is pinned to 2024-03-08 21:00 so that "today" is fixed; TearDown unpins it.
        Clock::pin(QDateTime(QDate(2024, 3, 8), QTime(21, 0)));
        // The audited bills of 3-08 give 应收金额 144.8 + 100 - 20 = 224.8. Cash is 44.8 (50 paid less
        // 5.2 change) + 30 - 20 = 54.8, and 100 - 30 = 70 is still owed.
        struct Bill
        {
            const char *dh, *rq, *shbj, *ysje, *skzf, *xjzf;
        } bills[] = {
            {"XS202403080001", "2024-03-08", "已审核", "144.8", "100", "50"}, // 5.2 change
            {"XS202403080002", "2024-03-08", "已审核", "100", "0", "30"},     // 70 owed
            {"XS202403080003", "2024-03-08", "已审核", "-20", "0", "-20"},    // a return
            {"XS202403080004", "2024-03-08", "未审核", "999", "0", "999"},    // held
            {"XS202403070001", "2024-03-07", "已审核", "500", "0", "500"},    // the day before
        };
        for (const Bill &b : bills)
            exec("insert into xsglz (dh, kdrq, rq, shbj, ysje, skzf, xjzf) values (:dh, :rq, :rq, :shbj, :ysje, "
                 ":skzf, :xjzf)",
                 {{":dh", QString::fromLatin1(b.dh)}, {":rq", QString::fromLatin1(b.rq)},
                  {":shbj", QString::fromUtf8(b.shbj)}, {":ysje", money(b.ysje)}, {":skzf", money(b.skzf)},
                  {":xjzf", money(b.xjzf)}});
        // The doubled quote in the SQL literal stores the name as 王'五.
        exec("insert into kh (bm, mc, ztbj) values ('1001', '王''五', '可用')");
        Connection &c = db.connection();
        ASSERT_TRUE(TopUp::save(c, {"2024-03-08", "1001", money("500"), money("50"), "张师傅", ""}, Admin).ok());
        ASSERT_TRUE(TopUp::save(c, {"2024-03-08", "1001", money("-30"), {}, "张师傅", ""}, Admin).ok());
        // The third top-up is saved and then taken back, so only 500 received, 50 given and -30
        // withdrawn count.
        const TopUp::Result undone = TopUp::save(c, {"2024-03-08", "1001", money("100"), {}, "张师傅", ""}, Admin);
        ASSERT_TRUE(undone.ok() && TopUp::unaudit(c, undone.id, Admin).ok());
        // At 10000 per unit, the audited receipt is 40 and the unaudited one is 10; only 40
        // counts.
        exec("insert into skfx (rq, dh, hybm, hymc, je, jsr, shbj) values "
             "('2024-03-08', 'XS202403010001', '1001', '王五', 400000, '张师傅', '已审核'), "
             "('2024-03-08', 'XS202403010001', '1001', '王五', 100000, '张师傅', '未审核')");
        exec("insert into fkfx (rq, dh, ghs, je, jsr, shbj) values "
             "('2024-03-08', 'YF202403010001', '丽华公司', 600000, '张师傅', '已审核')");
        // Income of 15 and expense of 25 fall today; the rent of 100 falls on the day before.
        exec("insert into szfx (rq, lb, xm, se, ze, jsr) values "
             "('2024-03-08', '收入', '卖旧货', 150000, 0, '张师傅'), "
             "('2024-03-08', '支出', '水电费', 0, 250000, '张师傅'), "
             "('2024-03-07', '支出', '房租', 0, 1000000, '张师傅')");
    }
    void TearDown() override
    {
        Clock::pin({});
        ShellTest::TearDown();
    }

    static Money money(const char *text) { return Money::parse(QString::fromLatin1(text)); }
    // A failing statement fails the test and prints the connection's error text.
    void exec(const char *sql, const Bindings &b = {})
    {
        ASSERT_TRUE(db.connection().exec(QString::fromUtf8(sql), b)) << db.connection().errorText().toStdString();
    }

    // Chooses menu N712 and looks up the opened report among the MDI children; callers assert that
    // it is not null.
    TFyyrb1 *open(TFmain1 &w)
    {
        w.choose(QStringLiteral("N712"));
        return MdiChildren::find<TFyyrb1>(w.mdiArea());
    }
};

TEST_F(TakingsTest, EveryFigureOfTheDayCountsOnlyAuditedRowsOfTheDay)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    TFyyrb1 *t = open(w);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("营业日报"));
    const struct
    {
        const char *figure, *amount;
    } expected[] = {
        {"消费单数", "3"},     {"应收金额", "224.8"}, {"刷卡支付", "100"},  {"现金实收", "54.8"},
        {"欠款未付", "70"},    {"退货单数", "1"},     {"退货金额", "-20"},  {"充值实收", "500"},
        {"充值赠送", "50"},    {"会员取款", "-30"},   {"收回顾客欠款", "40"}, {"支付厂商货款", "60"},
        {"卖旧货", "15"},      {"水电费", "25"},      {"应有现金", "494.8"},
    };
    // Cash due is 54.8 + 500 - 30 + 40 - 60 + 15 - 25 = 494.8; the 50 given on top-up is not cash.
    for (const auto &e : expected)
        EXPECT_EQ(t->figure(QString::fromUtf8(e.figure)).toStdString(), e.amount) << e.figure;
    // The rent of 3-07 gives no figure on 3-08, so its text is empty.
    EXPECT_EQ(t->figure(QStringLiteral("房租")), QString()) << "another day's expense";

    // The day before, chosen by hand.
    t->range()->fromEdit()->setDate(QDate(2024, 3, 7));
    t->range()->toEdit()->setDate(QDate(2024, 3, 7));
    t->runQuery();
    EXPECT_EQ(t->figure(QStringLiteral("消费单数")), QStringLiteral("1"));
    EXPECT_EQ(t->figure(QStringLiteral("应收金额")), QStringLiteral("500"));
    EXPECT_EQ(t->figure(QStringLiteral("房租")), QStringLiteral("100"));
    // For 3-07, 500 in bills less 100 rent gives 400.
    EXPECT_EQ(t->figure(QStringLiteral("应有现金")), QStringLiteral("400"));
}

TEST_F(TakingsTest, AFigureOpensTheListBehindItOnTheRange)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    TFyyrb1 *t = open(w);
    ASSERT_NE(t, nullptr);
    // openSource opens the list behind whichever row is current, so the row is located first.
    ASSERT_TRUE(t->dataset()->locate(QStringLiteral("xm"), QStringLiteral("充值赠送")));
    t->openSource();
    TFczfx1 *topUps = MdiChildren::find<TFczfx1>(w.mdiArea());
    ASSERT_NE(topUps, nullptr);
    EXPECT_EQ(topUps->dataset()->recordCount(), 3) << "the day's top-ups, the one taken back too";

    // The bills behind 应收金额: the day's checked-out bills, not the held one.
    ASSERT_TRUE(t->dataset()->locate(QStringLiteral("xm"), QStringLiteral("应收金额")));
    t->openSource();
    TFxsgl1 *bills = MdiChildren::find<TFxsgl1>(w.mdiArea());
    ASSERT_NE(bills, nullptr);
    // The day's audited bills, without the held one or the one from 3-07.
    EXPECT_EQ(bills->dataset()->recordCount(), 3);
}

TEST_F(TakingsTest, PrintAndExportCarryTheFigures)
{
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    TFyyrb1 *t = open(w);
    ASSERT_NE(t, nullptr);
    QStringList texts;
    // Collects every page's texts from the print preview, then rejects so the preview closes.
    Modal::setHandler([&](QDialog &d) {
        if (auto *p = qobject_cast<TFdyPreview1 *>(&d))
            for (const auto &page : p->report().pages)
                texts << page.texts();
        return int(QDialog::Rejected);
    });
    t->printRows();
    // The handler is cleared so that later dialogs are not captured.
    Modal::setHandler({});
    for (const char *text : {"应有现金", "494.8", "卖旧货", "充值赠送"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << texts.join(u' ').toStdString();
    // exportedCells runs the export and hands back its cells.
    const QStringList cells = TestSupport::exportedCells([&] { t->exportGrid(); });
    EXPECT_TRUE(cells.contains(QStringLiteral("494.8"))) << cells.join(u' ').toStdString();
}

TEST_F(TakingsTest, OnlyWithTheFinancePermission)
{
    // An operator with only 消费管理 finds menu N712 disabled.
    addOperator(QStringLiteral("收银"), QStringLiteral("pw"), {QStringLiteral("消费管理")});
    TFmain1 &w = mainWindowFor(QStringLiteral("收银"), QStringLiteral("pw"));
    EXPECT_FALSE(w.action(QStringLiteral("N712"))->isEnabled());
}

} // namespace
