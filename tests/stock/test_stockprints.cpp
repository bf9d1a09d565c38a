// The stock windows' prints, export and picture window, opened as the
// operator opens them.
#include "windowfixture.h"

#include "records/Utjsp2.h"
#include "reports/Udypreview1.h"
#include "stock/Ucgfx1.h"
#include "stock/Ukcfx1.h"
#include "support/exportcapture.h"

namespace {

class StockPrintTest : public StockWindowTest
{
protected:
    // The texts of every page the print shows in the preview.
    QStringList previewed(const std::function<void()> &print)
    {
        // The driver's lambda holds a reference to this local list. It is removed before the
        // function returns, so a later preview is never handled by a driver whose list is gone.
        QStringList texts;
        on("TFdyPreview1", [&](QDialog &d) {
            for (const auto &p : static_cast<TFdyPreview1 &>(d).report().pages)
                texts << p.texts();
            // Rejecting closes the preview as soon as its pages have been read.
            return int(QDialog::Rejected);
        });
        print();
        drivers.remove(QStringLiteral("TFdyPreview1"));
        return texts;
    }
};

TEST_F(StockPrintTest, StockListPrintsAndExportsPricesOnlyWhenShown)
{
    // The settings are operator name, reset allowed and prices shown, in the order
    // StockListTest::settings passes them.
    TFkcfx1 shown({QStringLiteral("系统管理员"), false, true});
    const QStringList plain = previewed([&] { shown.printPlain(); });
    EXPECT_TRUE(plain.contains(QStringLiteral("洗发水"))) << s(plain.join(u' '));
    EXPECT_TRUE(plain.contains(QStringLiteral("发胶")));
    // 30 is A001's value (10 at 3), 2.6 is B002's price and 43 is the summed value 30 + 13. None
    // of them, nor the last label, may appear in the plain print.
    for (const char *price : {"30", "43", "2.6", "库存金额"})
        EXPECT_FALSE(plain.contains(QString::fromUtf8(price))) << price;
    const QStringList withPrices = previewed([&] { shown.printPrices(); });
    for (const char *price : {"30", "43", "2.6", "库存金额"})
        EXPECT_TRUE(withPrices.contains(QString::fromUtf8(price))) << price << s(withPrices.join(u' '));
    EXPECT_TRUE(TestSupport::exportedCells([&] { shown.exportGrid(); }).contains(QStringLiteral("30")));

    // Prices hidden: neither the print nor the export carries them.
    TFkcfx1 hidden({QStringLiteral("店员"), false, false});
    // With prices hidden, printPrices opens no preview, so nothing is collected and only the
    // refusal message is raised.
    EXPECT_TRUE(previewed([&] { hidden.printPrices(); }).isEmpty());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("库存价格未显示，不可打印！"));
    const QStringList cells = TestSupport::exportedCells([&] { hidden.exportGrid(); });
    EXPECT_TRUE(cells.contains(QStringLiteral("洗发水"))) << s(cells.join(u' '));
    EXPECT_FALSE(cells.contains(QStringLiteral("30")));
    EXPECT_FALSE(cells.contains(QStringLiteral("2.6")));
}

TEST_F(StockPrintTest, PurchaseRecordsPrintTheirLinesAndTotals)
{
    StockPosting::Line p;
    p.rq = QStringLiteral("2024-03-08");
    // The quote in this text must not stop the line from being stored and read back into the
    // records window.
    p.who = QStringLiteral("丽华'公司");
    p.jsr = QStringLiteral("张师傅");
    p.txm = QStringLiteral("A001");
    p.ppgg = QStringLiteral("洗发水");
    p.dw = QStringLiteral("瓶");
    p.jg = m("2.5");
    p.sl = m("4");
    ASSERT_TRUE(StockPosting::addPurchase(c(), p).ok());
    TFcgfx1 records;
    ASSERT_EQ(records.dataset()->recordCount(), 1);
    // SB88 is this window's print button; the preview it opens is read through previewed.
    const QStringList texts = previewed([&] { click(&records, QStringLiteral("SB88")); });
    // The line and the totals: 4 at 2.5 make 10.
    const QStringList line{"2024-03-08", "A001", "洗发水", "瓶", "4", "2.5", "10", "总计"};
    for (const QString &t : line)
        EXPECT_TRUE(texts.contains(t)) << s(t) << s(texts.join(u' '));
    // Exactly two texts equal 10, the line amount and the total, so no other figure on the pages
    // may come out as 10.
    EXPECT_EQ(texts.count(QStringLiteral("10")), 2) << "the amount and its total";
}

TEST_F(StockPrintTest, PictureWindowOpensOnTheCurrentGoods)
{
    TFkcfx1 w({QStringLiteral("系统管理员"), false, true});
    // locate makes B002 the current record, and showPicture opens the picture dialog on the
    // current record.
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("txm"), QStringLiteral("B002")));
    QString name;
    on("TFtjsp2", [&](QDialog &d) {
        name = static_cast<TFtjsp2 &>(d).ppgg->text();
        return int(QDialog::Rejected);
    });
    w.showPicture();
    EXPECT_EQ(name, QStringLiteral("发胶"));
}

} // namespace
