// The stock list with zeroing, conversion and replenishment, and the purchase
// statistics, driven as the operator does.
#include "windowfixture.h"

#include "stock/Ucgfx1.h"
#include "stock/Ucgtj1.h"
#include "stock/Ukcfx1.h"
#include "stock/Uxgkcfx2.h"
#include "stock/Uxgkcfx3.h"
#include "widgets/categorytree.h"
#include "widgets/mdichildren.h"
#include "widgets/moneyedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

using TestSupport::type;

class StockListTest : public StockWindowTest
{
protected:
    // Every list here runs as the same operator; only the reset and price flags vary.
    static TFkcfx1::Settings settings(bool reset, bool prices)
    {
        return {QStringLiteral("系统管理员"), reset, prices};
    }

    // A field the grid model lacks (columnOf below 0) counts as not shown, just as a hidden column
    // does.
    static bool columnShown(TFkcfx1 &w, const char *field)
    {
        const int col = w.grid()->gridModel()->columnOf(QString::fromLatin1(field));
        return col >= 0 && !w.grid()->isColumnHidden(col);
    }
};

TEST_F(StockListTest, PricesHiddenOrShownByTheSetting)
{
    {
        // The inner scope destroys the first window before the second one opens on the same data.
        TFkcfx1 w(settings(false, true));
        EXPECT_EQ(w.dataset()->recordCount(), 2);
        // Panel 2 sums the quantities 10 + 5 = 15 and panel 4 the values 30 + 13 = 43 of A001 and
        // B002.
        EXPECT_EQ(w.panelText(2), QStringLiteral("15"));
        EXPECT_EQ(w.panelText(4), QStringLiteral("43"));
        EXPECT_TRUE(columnShown(w, "kcjg"));
        EXPECT_TRUE(columnShown(w, "kcje"));
    }
    TFkcfx1 w(settings(false, false));
    EXPECT_EQ(w.panelText(2), QStringLiteral("15"));
    // With prices hidden, the value panel is empty while the quantity total stays.
    EXPECT_EQ(w.panelText(4), QString());
    EXPECT_FALSE(columnShown(w, "kcjg"));
    EXPECT_FALSE(columnShown(w, "kcje"));
    // The print with prices is refused.
    w.printPrices();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("库存价格未显示，不可打印！"));
    // A category click fills the value again.
    w.showCategory(QStringLiteral("护理类"));
    EXPECT_EQ(w.dataset()->recordCount(), 1);
    // Only B002, 5 worth 13, is in that category, so the panels show 5 and 13.
    EXPECT_EQ(w.panelText(2), QStringLiteral("5"));
    EXPECT_EQ(w.panelText(4), QStringLiteral("13"));
}

TEST_F(StockListTest, NoStockIsOutOfOrderForGoodsButNotForServiceItems)
{
    // The seventh and eighth arguments give F001 a price of 0 and the category 服务类; that category
    // is all that separates it from C003.
    goods("C003", "护发素", "瓶", "0", "0", "0");
    goods("F001", "洗剪吹", "次", "0", "0", "0", "0", "服务类");
    TFkcfx1 w(settings(false, true));
    // locate makes the code's row current, then the foreground role of its first column is read
    // from the grid model.
    const auto red = [&](const char *txm) {
        EXPECT_TRUE(w.dataset()->locate(QStringLiteral("txm"), QString::fromLatin1(txm)));
        const QModelIndex i = w.grid()->model()->index(w.dataset()->current(), 0);
        return w.grid()->model()->data(i, Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
    };
    EXPECT_TRUE(red("C003"));
    EXPECT_FALSE(red("F001"));
    EXPECT_FALSE(red("A001")); // 10 in stock
}

TEST_F(StockListTest, ZeroingOnlyTheRowsShownAndOnlyWhenAllowed)
{
    {
        TFkcfx1 w(settings(false, true));
        // SB55 is the zeroing button; without the reset flag it only refuses and leaves stock as
        // it was.
        click(&w, QStringLiteral("SB55"));
        EXPECT_EQ(msgs.lastText(), QStringLiteral("你无权归零库存！"));
        EXPECT_EQ(stock("A001"), QStringList{"10|3|30"});
    }
    TFkcfx1 w(settings(true, true));
    w.showCategory(QStringLiteral("护理类"));
    // The queued Cancel answers the first confirmation, so the first click changes nothing. The
    // second click finds no queued answer and goes through.
    msgs.answers.push_back(Msg::Answer::Cancel);
    click(&w, QStringLiteral("SB55"));
    EXPECT_EQ(stock("B002"), QStringList{"5|2.6|13"});
    click(&w, QStringLiteral("SB55"));
    EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("确定要归零本批库存么？")));
    // The category filter left only B002 shown, so A001 keeps 10 worth 30 and the quantity panel
    // drops to 0.
    EXPECT_EQ(stock("B002"), QStringList{"0|2.6|0"});
    EXPECT_EQ(stock("A001"), QStringList{"10|3|30"});
    EXPECT_EQ(w.panelText(2), QStringLiteral("0"));
}

TEST_F(StockListTest, ConversionOfBoxesIntoPieces)
{
    goods("A001", "洗发水", "箱", "5", "30", "150");
    exec(QStringLiteral("update sp set kcsl = 100000, kcjg = 26000, kcje = 260000 where dw = '瓶'"));
    TFkcfx1 w(settings(false, true));
    // The 箱 row is made current, so the conversion dialog opens with 箱 as its source unit.
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("dw"), QStringLiteral("箱")));
    on("TFxgkcfx2", [&](QDialog &dlg) {
        auto &d = static_cast<TFxgkcfx2 &>(dlg);
        EXPECT_EQ(d.Edit3->text(), QStringLiteral("箱"));
        // Typing a code of two units finds nothing; the same unit is refused.
        type(d.Edit5, QStringLiteral("A001"));
        EXPECT_EQ(d.Edit6->text(), QString());
        d.Edit6->setText(QStringLiteral("洗发水"));
        d.Edit7->setText(QStringLiteral("箱"));
        d.Edit8->setText(QStringLiteral("12"));
        d.Edit9->setText(QStringLiteral("2"));
        // BitBtn1 runs the conversion checks; a refusal leaves the dialog open, so the same dialog
        // is corrected and tried again.
        click(&d, QStringLiteral("BitBtn1"));
        EXPECT_EQ(msgs.lastText(), QStringLiteral("计量单位相同，不可转换！"));
        d.Edit7->setText(QStringLiteral("瓶"));
        d.Edit8->setText(QStringLiteral("0"));
        click(&d, QStringLiteral("BitBtn1"));
        EXPECT_EQ(msgs.lastText(), QStringLiteral("换算基数不可为0！"));
        d.Edit8->setText(QStringLiteral("12"));
        // Edit10 shows the base 12 times the quantity 2, with two decimals.
        EXPECT_EQ(d.Edit10->text(), QStringLiteral("24.00"));
        click(&d, QStringLiteral("BitBtn1"));
        // Returning the dialog's result after the final click passes its accept or reject on as
        // the driver's answer.
        return d.result();
    });
    click(&w, QStringLiteral("SB66"));
    // The 箱 row gives up 2: 5 − 2 = 3, revalued at 30 to 90.
    EXPECT_EQ(rows(QStringLiteral("select dw, kcsl, kcjg, kcje from sp where txm = 'A001' order by id")),
              (QStringList{"瓶|34|2.6|88.4", "箱|3|30|90"}));
    // The list shows the target row and its totals.
    EXPECT_EQ(w.dataset()->recordCount(), 1);
    EXPECT_EQ(w.panelText(2), QStringLiteral("34"));
    EXPECT_EQ(w.panelText(4), QStringLiteral("88.4"));
}

TEST_F(StockListTest, ReplenishmentShowsInThePurchaseRecords)
{
    TFkcfx1 w(settings(false, true));
    // A001 is made current, so the replenish dialog opens on its goods.
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("txm"), QStringLiteral("A001")));
    on("TFxgkcfx3", [&](QDialog &dlg) {
        auto &d = static_cast<TFxgkcfx3 &>(dlg);
        EXPECT_EQ(d.ppgg->text(), QStringLiteral("洗发水"));
        // Each click on BitBtn1 stops at the first failing check, in the order
        // StockChecks::replenishment uses.
        click(&d, QStringLiteral("BitBtn1"));
        EXPECT_EQ(msgs.lastText(), QStringLiteral("厂商不可为空！"));
        d.ghs->setText(QStringLiteral("丽华公司"));
        click(&d, QStringLiteral("BitBtn1"));
        EXPECT_EQ(msgs.lastText(), QStringLiteral("补货数量不可为0！"));
        d.cgsl->setText(QStringLiteral("10"));
        click(&d, QStringLiteral("BitBtn1"));
        return d.result();
    });
    click(&w, QStringLiteral("SB44"));
    // 10 worth 30 plus 10 at 2 gives 20 worth 50, and the list's current row is refreshed to the
    // new quantity.
    EXPECT_EQ(stock("A001"), QStringList{"20|2.5|50"});
    EXPECT_EQ(w.dataset()->text(QStringLiteral("kcsl")), QStringLiteral("20"));
    // A records window opened afterwards reads the one cgfx line the replenishment wrote.
    TFcgfx1 records;
    ASSERT_EQ(records.dataset()->recordCount(), 1);
    EXPECT_EQ(records.dataset()->text(QStringLiteral("bz")), QStringLiteral("补货"));
    EXPECT_EQ(records.dataset()->text(QStringLiteral("jsr")), QStringLiteral("系统管理员"));
    EXPECT_EQ(records.dataset()->text(QStringLiteral("rq")), QStringLiteral("2024-03-08"));
    EXPECT_EQ(records.dataset()->text(QStringLiteral("je")), QStringLiteral("20"));
}

class StatisticsTest : public StockWindowTest
{
protected:
    void SetUp() override
    {
        StockWindowTest::SetUp();
        // Four purchases, all at 2: A001 gets 10, −2 and 5, and B002 gets 3. They are spread over
        // two suppliers, two handlers and one February date.
        struct L
        {
            const char *rq, *ghs, *jsr, *txm, *ppgg, *sl;
        } lines[] = {
            {"2024-02-01", "丽华公司", "张师傅", "A001", "洗发水", "10"},
            {"2024-03-05", "丽华公司", "李四", "A001", "洗发水", "-2"},
            {"2024-03-06", "美达公司", "李四", "A001", "洗发水", "5"},
            {"2024-03-07", "美达公司", "张师傅", "B002", "发胶", "3"},
        };
        for (const L &l : lines) {
            StockPosting::Line p;
            p.rq = QString::fromLatin1(l.rq);
            p.who = QString::fromUtf8(l.ghs);
            p.jsr = QString::fromUtf8(l.jsr);
            p.txm = QString::fromLatin1(l.txm);
            p.ppgg = QString::fromUtf8(l.ppgg);
            // Codes starting with A are booked in 瓶, the other in 支.
            p.dw = l.txm[0] == 'A' ? QStringLiteral("瓶") : QStringLiteral("支");
            p.jg = m("2");
            p.sl = m(l.sl);
            ASSERT_TRUE(StockPosting::addPurchase(c(), p).ok());
        }
    }

    // Runs the statistics dialog with a grouping (1, 2, 3) and a date range.
    void statistics(TFcgtj1 &w, int group, bool dated)
    {
        // The driver picks RB1, RB2 or RB3 and sets CheckBox1 for the date range before BitBtn1
        // runs the statistics; SB66 opens the dialog.
        on("TFcxcgtj1", [&](QDialog &d) {
            field<QRadioButton>(&d, QStringLiteral("RB%1").arg(group))->setChecked(true);
            auto *check = field<QCheckBox>(&d, QStringLiteral("CheckBox1"));
            check->setChecked(dated);
            click(&d, QStringLiteral("BitBtn1"));
            return d.result();
        });
        click(&w, QStringLiteral("SB66"));
    }

    QStringList result(TFcgtj1 &w)
    {
        // Only the columns the result has are joined, so rows without fenzu have three parts.
        QStringList out;
        Dataset &q = *w.dataset();
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cols;
            for (const char *f : {"fenzu", "txm", "zsl", "zje"})
                if (q.columnIndex(QString::fromLatin1(f)) >= 0)
                    cols << q.valueAt(r, q.columnIndex(QString::fromLatin1(f))).toText();
            out << cols.join(u'|');
        }
        return out;
    }
};

TEST_F(StatisticsTest, GroupedAsChosenWithDetails)
{
    QMdiArea area;
    auto *w = MdiChildren::activateOrCreate<TFcgtj1>(&area, [] { return new TFcgtj1; });
    statistics(*w, 1, false);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("统计完毕！"));
    // A001 sums 10 − 2 + 5 = 13 worth 26 and B002 3 worth 6, so the panels total 16 and 32.
    EXPECT_EQ(result(*w), (QStringList{"A001|13|26", "B002|3|6"}));
    EXPECT_EQ(w->panelText(2), QStringLiteral("16"));
    EXPECT_EQ(w->panelText(3), QStringLiteral("32"));

    statistics(*w, 2, false);
    // By supplier, A001 splits into 10 − 2 = 8 for the first supplier and 5 for the second, each
    // at 2.
    EXPECT_EQ(result(*w), (QStringList{"丽华公司|A001|8|16", "美达公司|A001|5|10", "美达公司|B002|3|6"}));
    const int fenzu = w->grid()->gridModel()->columnOf(QStringLiteral("fenzu"));
    EXPECT_EQ(w->grid()->gridModel()->headerData(fenzu, Qt::Horizontal).toString(), QStringLiteral("厂商"));
    EXPECT_FALSE(w->grid()->isColumnHidden(fenzu));

    // Handler groups within the default month: the February line is out.
    statistics(*w, 3, true);
    // The range starts at rq1, 2024-02-08, so only the March lines count; the second handler has
    // −2 + 5 = 3 on A001.
    EXPECT_EQ(result(*w), (QStringList{"张师傅|B002|3|6", "李四|A001|3|6"}));
    EXPECT_EQ(w->rq1->text(), QStringLiteral("2024-02-08"));
    ASSERT_TRUE(w->dataset()->locate(QStringLiteral("fenzu"), QStringLiteral("李四")));
    // SB77 opens the records behind the current group row, here that handler's two lines,
    // totalling 3.
    click(w, QStringLiteral("SB77"));
    auto *records = MdiChildren::find<TFcgfx1>(&area);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->dataset()->recordCount(), 2);
    EXPECT_EQ(records->panelText(2), QStringLiteral("3"));

    // Without grouping and dates, the details are every line of the goods.
    statistics(*w, 1, false);
    // Without dates rq1 is cleared. The details reuse the records window found before, now with
    // all three A001 lines and their total of 13.
    EXPECT_EQ(w->rq1->text(), QString());
    ASSERT_TRUE(w->dataset()->locate(QStringLiteral("txm"), QStringLiteral("A001")));
    click(w, QStringLiteral("SB77"));
    EXPECT_EQ(records->dataset()->recordCount(), 3);
    EXPECT_EQ(records->panelText(2), QStringLiteral("13"));
}

TEST_F(StatisticsTest, StatisticsThatCannotBeReadSaySoAndNeverFinished)
{
    TFcgtj1 w;
    // With cgfx renamed, the statistics query cannot read its table.
    ASSERT_TRUE(c().exec(QStringLiteral("alter table cgfx rename to cgfx_gone")));
    statistics(w, 1, false);
    // Exactly one message, the read error, so no finished notice follows it.
    ASSERT_EQ(msgs.messages.size(), 1u) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("错误"));
    EXPECT_TRUE(msgs.messages[0].text.startsWith(QStringLiteral("数据读取失败："))) << msgs.messages[0].text.toStdString();
    EXPECT_FALSE(w.dataset()->isOpen());
    // The failed run leaves the result closed and the quantity panel at 0.
    EXPECT_EQ(w.panelText(2), QStringLiteral("0"));
}

TEST_F(StatisticsTest, ChangingTheGroupingClosesTheResult)
{
    TFcgtj1 w;
    statistics(w, 1, false);
    ASSERT_TRUE(w.dataset()->isOpen());
    // Choosing another grouping closes the open result and clears its total.
    w.setGroup(TFcgtj1::Group::Supplier);
    EXPECT_FALSE(w.dataset()->isOpen());
    EXPECT_EQ(w.panelText(2), QStringLiteral("0"));
    // SB88 prints only an open result, so here it is refused with a message.
    click(&w, QStringLiteral("SB88"));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("数据表未打开，请先统计！"));
}

} // namespace
