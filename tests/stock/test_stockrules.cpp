// The stock postings and the dialogs' checks, without windows.
#include "stockfixture.h"

#include "stock/stockchecks.h"

using namespace StockPosting;

namespace {

// Only code, name, unit, price and quantity vary; date, parties, category and remark are fixed.
// The remark holds a quote and a percent sign, which the cgfx check in the first test expects back
// unchanged.
Line purchaseLine(const char *txm, const char *ppgg, const char *dw, const char *jg, const char *sl)
{
    Line l;
    l.rq = QStringLiteral("2024-03-08");
    l.who = QStringLiteral("丽华公司");
    l.jsr = QStringLiteral("张师傅");
    l.lb = QStringLiteral("洗护类");
    l.txm = QString::fromUtf8(txm);
    l.ppgg = QString::fromUtf8(ppgg);
    l.dw = QString::fromUtf8(dw);
    l.bz = QStringLiteral("备注 it's 100%");
    l.jg = m(jg);
    l.sl = m(sl);
    return l;
}

class StockRulesTest : public StockDbTest
{
};

// The moving average of a purchase, one goods row "A001|洗发水|瓶" per case.
TEST_F(StockRulesTest, PurchaseBooksQuantityValueAndMovingAverage)
{
    // Each case starts from empty sp and cgfx tables plus a same-code row in another unit, posts
    // one purchase of A001 in 瓶, then checks the goods rows and the stored line.
    struct Case
    {
        const char *what;
        const char *kcsl, *kcjg, *kcje; // before; nullptr: no goods row
        const char *jg, *sl;
        const char *after;              // kcsl|kcjg|kcje
        const char *je;                 // the line's amount
    } cases[] = {
        {"purchase into stock", "10", "3", "30", "2", "10", "20|2.5|50", "20"},
        {"return to zero keeps the price", "10", "3", "30", "2", "-10", "0|3|0", "-20"},
        {"return lowers quantity and value", "10", "3", "30", "2", "-2", "8|3.25|26", "-4"},
        {"price 0 into an empty row rebuilds the value", "0", "3", "0", "0", "10", "10|3|30", "0"},
        {"average rounds half to even down", "1", "0.1", "0.1", "0.15", "1", "2|0.12|0.25", "0.15"},
        {"average rounds half to even up", "1", "0.2", "0.2", "0.15", "1", "2|0.18|0.35", "0.15"},
        {"more than two decimals", "0", "0", "0", "12.345", "1.006", "1.01|12.34|12.46", "12.46"},
        {"a tie upwards", "0", "0", "0", "12.355", "1", "1|12.36|12.36", "12.36"},
        {"an unknown triple creates the row", nullptr, nullptr, nullptr, "2", "10", "10|2|20", "20"},
    };
    // Traced: 10 worth 30 plus 10 at 2 (20) gives 20 worth 50, average 50/20 = 2.5. Returning 2 at
    // 2 leaves 8 worth 26, and 26/8 = 3.25. A return down to 0 clears the value but keeps the
    // price 3. A row at 0 priced 3 that takes 10 at price 0 is valued 10 × 3 = 30.
    for (const Case &k : cases) {
        exec(QStringLiteral("delete from sp"));
        exec(QStringLiteral("delete from cgfx"));
        // The 盒 row shares code and name but not unit, and must stay 5|1|5 in every case, so a
        // purchase matches a goods row on all three.
        goods("A001", "洗发水", "盒", "5", "1", "5"); // the same code in another unit
        if (k.kcsl)
            goods("A001", "洗发水", "瓶", k.kcsl, k.kcjg, k.kcje);
        // Rounding traced: 0.1 + 0.15 = 0.25 over 2 is 0.125, kept as 0.12; 0.35 over 2 is 0.175,
        // kept as 0.18. 12.345 is stored as 12.34 and 1.006 as 1.01, so the amount is 12.34 × 1.01
        // = 12.4634, kept as 12.46, and 12.46 / 1.01 gives 12.34 again.
        const Result r = addPurchase(c(), purchaseLine("A001", "洗发水", "瓶", k.jg, k.sl));
        ASSERT_TRUE(r.ok()) << k.what << s(r.error);
        EXPECT_EQ(stock("A001"), (QStringList{"5|1|5", QString::fromLatin1(k.after)})) << k.what;
        // The stored line carries the id the result reports, price and quantity at two decimals
        // rather than the raw inputs, and the case's amount, which is negative for returns.
        EXPECT_EQ(rows(QStringLiteral("select id, jg, sl, je from cgfx")),
                  QStringList{QStringLiteral("%1|%2|%3|%4")
                                  .arg(r.id)
                                  .arg(m(k.jg).rounded2().toShort(), m(k.sl).rounded2().toShort(),
                                       QString::fromLatin1(k.je))})
            << k.what;
    }
    // The created row carries only category, triple and stock.
    EXPECT_EQ(rows(QStringLiteral("select lb, jj, xj, ztbj, ms from sp where dw = '瓶'")),
              QStringList{"洗护类|0|0||"});
    // Each pass empties both tables, so sp holds only the last case's created row (the 瓶 filter
    // skips the 盒 row) and cgfx holds only that case's line, stamped audited and carrying
    // purchaseLine's fixed fields.
    EXPECT_EQ(rows(QStringLiteral("select shbj, rq, ghs, jsr, lb, txm, ppgg, dw, bz from cgfx")),
              QStringList{"已审核|2024-03-08|丽华公司|张师傅|洗护类|A001|洗发水|瓶|备注 it's 100%"});
}

// The two neighbours differ from it's / 100% only by an underscore, a trailing 0 or a dropped
// quote and percent. The expected counts show that only the exact row moves from 1 to 2.
TEST_F(StockRulesTest, QuotesAndPercentFindExactlyTheirGoodsRow)
{
    goods("it's", "100%", "瓶", "1", "1", "1");
    goods("it_s", "1000", "瓶", "1", "1", "1");
    goods("its", "100", "瓶", "1", "1", "1");
    ASSERT_TRUE(addPurchase(c(), purchaseLine("it's", "100%", "瓶", "1", "1")).ok());
    EXPECT_EQ(rows(QStringLiteral("select txm, kcsl from sp order by id")),
              (QStringList{"it's|2", "it_s|1", "its|1"}));
}

TEST_F(StockRulesTest, PurchaseUnauditTakesTheLineBackOut)
{
    goods("A001", "洗发水", "瓶", "10", "3", "30");
    const Result first = addPurchase(c(), purchaseLine("A001", "洗发水", "瓶", "2", "10"));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(stock("A001"), QStringList{"20|2.5|50"});

    // Un-audit subtracts the line again: 20 − 10 = 10, worth 50 − 20 = 30, and 30/10 = 3, the
    // price before the purchase.
    const Result undone = expectAllOrNothing([&] { return unauditPurchase(c(), first.id); });
    ASSERT_TRUE(undone.ok()) << s(undone.error);
    EXPECT_EQ(stock("A001"), QStringList{"10|3|30"});
    EXPECT_EQ(rows(QStringLiteral("select shbj from cgfx")), QStringList{"未审核"});

    // A second un-audit is refused; nothing moves.
    const Result again = unauditPurchase(c(), first.id);
    EXPECT_EQ(again.status, Status::AlreadyUndone);
    EXPECT_EQ(again.error, QStringLiteral("数据已经反审！"));
    EXPECT_EQ(stock("A001"), QStringList{"10|3|30"});

    // Edited and saved, the line is booked again and audited.
    Line edited = purchaseLine("A001", "洗发水", "瓶", "2", "5");
    // Saving books the edited line onto 10 worth 30: 5 at 2 adds 10, giving 15 worth 40, and 40/15
    // = 2.666… is kept as 2.67.
    const Result saved = expectAllOrNothing([&] { return savePurchase(c(), first.id, edited); });
    ASSERT_TRUE(saved.ok()) << s(saved.error);
    EXPECT_EQ(stock("A001"), QStringList{"15|2.67|40"});
    EXPECT_EQ(rows(QStringLiteral("select shbj, sl, je from cgfx")), QStringList{"已审核|5|10"});
    // An audited line cannot be saved over.
    EXPECT_EQ(savePurchase(c(), first.id, edited).status, Status::Audited);
    EXPECT_EQ(stock("A001"), QStringList{"15|2.67|40"});
}

TEST_F(StockRulesTest, PurchaseUnauditCases)
{
    // The goods row un-audit works on is set by hand after the purchase. 10 worth 20 less 10 at 2
    // leaves 0 with price 2 kept. 8 worth 26 less a return of −2 (−4) gives 10 worth 30, average
    // 3. With no row, one is made from the line alone: −10 worth −20.
    struct Case
    {
        const char *what;
        const char *kcsl, *kcjg, *kcje; // the goods row after the purchase; nullptr: gone
        const char *jg, *sl;
        const char *after; // lb|ztbj|kcsl|kcjg|kcje
    } cases[] = {
        {"the only purchase", "10", "2", "20", "2", "10", "洗护类|打折|0|2|0"},
        {"a return is added back", "8", "3.25", "26", "2", "-2", "洗护类|打折|10|3|30"},
        {"a lost goods row comes back unknown", nullptr, nullptr, nullptr, "2", "10", "未知|未知|-10|2|-20"},
    };
    for (const Case &k : cases) {
        exec(QStringLiteral("delete from sp"));
        exec(QStringLiteral("delete from cgfx"));
        const Result r = addPurchase(c(), purchaseLine("A001", "洗发水", "瓶", k.jg, k.sl));
        ASSERT_TRUE(r.ok());
        // The row the purchase made is dropped, so the goods row un-audit sees is only the case's.
        exec(QStringLiteral("delete from sp"));
        if (k.kcsl)
            goods("A001", "洗发水", "瓶", k.kcsl, k.kcjg, k.kcje);
        const Result u = expectAllOrNothing([&] { return unauditPurchase(c(), r.id); });
        ASSERT_TRUE(u.ok()) << k.what << s(u.error);
        EXPECT_EQ(rows(QStringLiteral("select lb, ztbj, kcsl, kcjg, kcje from sp")),
                  QStringList{QString::fromUtf8(k.after)})
            << k.what;
    }
}

TEST_F(StockRulesTest, PurchaseThatWouldOverflowWritesNothing)
{
    // Adding the line's amount, 10000000 × 1000000, to this row's value goes past what the posting
    // accepts. The before and after snapshots show that no table changed.
    goods("A001", "洗发水", "瓶", "1", "922000000000000", "922000000000000");
    const QStringList before = everything();
    const Result r = addPurchase(c(), purchaseLine("A001", "洗发水", "瓶", "10000000", "1000000"));
    EXPECT_EQ(r.status, Status::Invalid);
    EXPECT_EQ(everything(), before);
}

// Both paths of a purchase run: onto an existing row, and creating a row for an unknown triple,
// which ends at 1 at 2, worth 2.
TEST_F(StockRulesTest, AddingAPurchaseIsAllOrNothing)
{
    goods("A001", "洗发水", "瓶", "10", "3", "30");
    EXPECT_TRUE(expectAllOrNothing([&] { return addPurchase(c(), purchaseLine("A001", "洗发水", "瓶", "2", "10")); })
                    .ok());
    EXPECT_TRUE(expectAllOrNothing([&] { return addPurchase(c(), purchaseLine("NEW", "新货", "个", "2", "1")); })
                    .ok());
    EXPECT_EQ(stock("A001"), QStringList{"20|2.5|50"});
    EXPECT_EQ(stock("NEW"), QStringList{"1|2|2"});
}

// The reason text takes the supplier's place, and a category unlike purchaseLine's shows which
// category a re-created row takes.
Line movementLine(const char *jg, const char *sl)
{
    Line l = purchaseLine("A001", "洗发水", "瓶", jg, sl);
    l.who = QStringLiteral("损耗");
    l.lb = QStringLiteral("护理类");
    return l;
}

TEST_F(StockRulesTest, MovementsBookAtTheStockPrice)
{
    struct Case
    {
        const char *what;
        const char *kcsl, *kcjg, *kcje; // nullptr: no goods row
        const char *jg, *sl;
        const char *after; // kcsl|kcjg|kcje
    } cases[] = {
        {"down", "10", "2.5", "25", "2.5", "-3", "7|2.5|17.5"},
        {"up at the stock price, not the line's", "10", "2.5", "25", "9", "2", "12|2.5|30"},
        {"stock price 0 leaves no value", "10", "0", "40", "2", "1", "11|0|0"},
        {"no goods row", nullptr, nullptr, nullptr, "2", "-3", "-3|2|-6"},
    };
    // After a movement the value is the new quantity times the stock price: 7 × 2.5 = 17.5, 12 ×
    // 2.5 = 30 although the line says 9, and 11 × 0 = 0 although the row held 40. Without a row,
    // the line's price is used: −3 × 2 = −6.
    for (const Case &k : cases) {
        exec(QStringLiteral("delete from sp"));
        if (k.kcsl)
            goods("A001", "洗发水", "瓶", k.kcsl, k.kcjg, k.kcje);
        const Result r = expectAllOrNothing([&] { return addMovement(c(), movementLine(k.jg, k.sl)); });
        ASSERT_TRUE(r.ok()) << k.what << s(r.error);
        EXPECT_EQ(stock("A001"), QStringList{QString::fromLatin1(k.after)}) << k.what;
    }
    // rkfx is not emptied in the loop, so it holds one line per case in order. Each keeps its own
    // price and amount (9 × 2 = 18) whatever price the stock was booked at.
    EXPECT_EQ(rows(QStringLiteral("select shbj, rq, lx, jsr, lb, txm, ppgg, dw, jg, sl, je from rkfx order by id")),
              (QStringList{"已审核|2024-03-08|损耗|张师傅|护理类|A001|洗发水|瓶|2.5|-3|-7.5",
                           "已审核|2024-03-08|损耗|张师傅|护理类|A001|洗发水|瓶|9|2|18",
                           "已审核|2024-03-08|损耗|张师傅|护理类|A001|洗发水|瓶|2|1|2",
                           "已审核|2024-03-08|损耗|张师傅|护理类|A001|洗发水|瓶|2|-3|-6"}));
}

TEST_F(StockRulesTest, MovementUnauditThenSaveAgain)
{
    goods("A001", "洗发水", "瓶", "10", "2.5", "25");
    const Result r = addMovement(c(), movementLine("2.5", "-3"));
    ASSERT_TRUE(r.ok());
    // Un-audit adds the 3 back at 2.5: 7 + 3 = 10, worth 25.
    ASSERT_TRUE(expectAllOrNothing([&] { return unauditMovement(c(), r.id); }).ok());
    EXPECT_EQ(stock("A001"), QStringList{"10|2.5|25"});
    EXPECT_EQ(unauditMovement(c(), r.id).status, Status::AlreadyUndone);
    // Saving books the same line again, 10 − 3 = 7 worth 17.5, and leaves it audited, so the next
    // save is refused.
    ASSERT_TRUE(saveMovement(c(), r.id, movementLine("2.5", "-3")).ok());
    EXPECT_EQ(stock("A001"), QStringList{"7|2.5|17.5"});
    EXPECT_EQ(saveMovement(c(), r.id, movementLine("2.5", "-3")).status, Status::Audited);

    // With its goods row gone, un-audit re-creates it with the movement's category.
    exec(QStringLiteral("delete from sp"));
    // The re-created row holds +3, the reverse of the −3 line, at the line's 2.5, so its value is
    // 7.5.
    ASSERT_TRUE(unauditMovement(c(), r.id).ok());
    EXPECT_EQ(rows(QStringLiteral("select lb, ztbj, txm, ppgg, dw, kcsl, kcjg, kcje from sp")),
              QStringList{"护理类|未知|A001|洗发水|瓶|3|2.5|7.5"});
}

TEST_F(StockRulesTest, ZeroingTouchesOnlyTheRowsGiven)
{
    goods("A001", "洗发水", "瓶", "10", "2.5", "25");
    goods("B002", "发胶", "支", "-4", "3", "-12");
    goods("C003", "面膜", "片", "7", "1", "7");
    // These ids rely on the three goods calls above creating ids 1, 2 and 3 in that order, so C003
    // (id 3) is left out.
    const QList<qint64> shown{1, 2};
    ASSERT_TRUE(expectAllOrNothing([&] { return zero(c(), shown); }).ok());
    // Zeroing sets quantity and value to 0 and keeps the price, for a negative stock as well.
    EXPECT_EQ(rows(QStringLiteral("select txm, kcsl, kcjg, kcje from sp order by id")),
              (QStringList{"A001|0|2.5|0", "B002|0|3|0", "C003|7|1|7"}));
}

TEST_F(StockRulesTest, ConversionRevaluesEachSideAtItsOwnPrice)
{
    goods("A001", "洗发水", "箱", "5", "30", "150");
    goods("A001", "洗发水", "瓶", "10", "2.6", "26");
    // 2 箱 become 24 瓶. The 箱 row goes 5 − 2 = 3, revalued at 30 to 90; the 瓶 row goes 10 + 24 =
    // 34, revalued at 2.6 to 88.4. Neither side takes the other's price.
    const Result r = expectAllOrNothing([&] {
        return convert(c(), {"A001", "洗发水", "箱"}, {"A001", "洗发水", "瓶"}, m("2"), m("24"));
    });
    ASSERT_TRUE(r.ok()) << s(r.error);
    EXPECT_EQ(stock("A001"), (QStringList{"3|30|90", "34|2.6|88.4"}));

    // Into a triple without a goods row: created unknown, at price and value 0.
    ASSERT_TRUE(convert(c(), {"A001", "洗发水", "箱"}, {"A001", "洗发水", "支"}, m("1"), m("6")).ok());
    // One more 箱 leaves 2 worth 2 × 30 = 60. The new 支 row gets the 6 converted pieces.
    EXPECT_EQ(rows(QStringLiteral("select lb, dw, kcsl, kcjg, kcje from sp order by id")),
              (QStringList{"洗护类|箱|2|30|60", "洗护类|瓶|34|2.6|88.4", "未知|支|6|0|0"}));

    // A source row that is gone moves nothing.
    const QStringList before = everything();
    EXPECT_EQ(convert(c(), {"X", "无", "箱"}, {"A001", "洗发水", "瓶"}, m("1"), m("6")).status, Status::NotFound);
    EXPECT_EQ(everything(), before);
}

TEST_F(StockRulesTest, ReplenishmentRecordsAPurchaseLineAndBooksIt)
{
    // goods' seventh argument becomes the purchase line's price (2 in cgfx) and its eighth the
    // category copied onto that line.
    goods("A001", "洗发水", "瓶", "10", "3", "30", "2", "护理类");
    const Result r = expectAllOrNothing([&] {
        return replenish(c(), {"A001", "洗发水", "瓶"}, QStringLiteral("丽华公司"), QStringLiteral("系统管理员"),
                         QStringLiteral("2024-03-08"), m("10"));
    });
    ASSERT_TRUE(r.ok()) << s(r.error);
    // The written line is audited: 10 at 2 makes 20, with the remark 补货 and the handler passed in.
    // Stock goes from 10 worth 30 to 20 worth 50, average 2.5.
    EXPECT_EQ(rows(QStringLiteral("select id, shbj, rq, ghs, jsr, lb, txm, ppgg, dw, jg, sl, je, bz from cgfx")),
              QStringList{QStringLiteral("%1|已审核|2024-03-08|丽华公司|系统管理员|护理类|A001|洗发水|瓶|2|10|20|补货")
                              .arg(r.id)});
    EXPECT_EQ(stock("A001"), QStringList{"20|2.5|50"});
    // Un-auditing it like any purchase line takes it back out.
    ASSERT_TRUE(unauditPurchase(c(), r.id).ok());
    EXPECT_EQ(stock("A001"), QStringList{"10|3|30"});

    // The purchase price is the goods row's as it stands, not cut to the cent.
    goods("B002", "发膜", "支", "0", "0", "0", "2.125", "护理类");
    const Result exact = replenish(c(), {"B002", "发膜", "支"}, QStringLiteral("丽华公司"), QStringLiteral("系统管理员"),
                                   QStringLiteral("2024-03-08"), m("3"));
    ASSERT_TRUE(exact.ok()) << s(exact.error);
    // The amount 2.125 × 3 = 6.375 is kept as 6.38, while the price stays 2.125.
    EXPECT_EQ(rows(QStringLiteral("select jg, sl, je from cgfx where txm = 'B002'")), QStringList{"2.125|3|6.38"});
}

TEST(StockChecks, SavedTextsOfNumberFields)
{
    // An empty text, a lone sign or a lone point saves as 0. More than two decimals round half to
    // even, 12.345 to 12.34 and 12.355 to 12.36, and 1.006 goes to 1.01 with either sign. Shorter
    // texts, even 5., are kept as typed.
    const std::pair<const char *, const char *> cases[] = {
        {"-", "0"},         {".", "0"},          {"", "0"},          {"0", "0"},     {"12.345", "12.34"},
        {"12.355", "12.36"}, {"1.006", "1.01"}, {"-1.006", "-1.01"}, {"12.3", "12.3"}, {"5.", "5."},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(StockChecks::savedText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(StockChecks, VerdictsInTheDialogsOrder)
{
    using StockChecks::Field;
    const QString x = QStringLiteral("x");
    // A purchase quantity may be negative (−1 passes), and a movement's fourth number may be 0. A
    // purchase or conversion whose numbers are too large is refused on the quantity field.
    const Money one = m("1"), zero;
    // Each verdict reports the first failing check of its dialog and the field to focus. Text of
    // spaces counts as empty, units are compared without surrounding spaces, and a full pass gives
    // an empty message with Field::None.
    struct Case
    {
        StockChecks::Verdict v;
        const char *message;
        Field focus;
    } cases[] = {
        {StockChecks::purchase(" ", "", "", one, zero), "厂商不可为空！", Field::Who},
        {StockChecks::purchase(x, " ", "", one, zero), "经办人不可为空！", Field::Jsr},
        {StockChecks::purchase(x, x, "", one, zero), "商品不可为空！", Field::Code},
        {StockChecks::purchase(x, x, x, one, zero), "数量不可为0！", Field::Quantity},
        {StockChecks::purchase(x, x, x, m("900000000000000"), m("10")), "金额超出范围！", Field::Quantity},
        {StockChecks::purchase(x, x, x, one, m("-1")), "", Field::None},
        {StockChecks::movement("", x, x, one, one), "异动原因不可为空！", Field::Who},
        {StockChecks::movement(x, x, x, zero, one), "", Field::None},
        {StockChecks::conversion(" ", "箱", "瓶", one, one), "换算商品不可为空！", Field::Code},
        {StockChecks::conversion(x, "瓶 ", " 瓶", one, one), "计量单位相同，不可转换！", Field::SourceUnit},
        {StockChecks::conversion(x, "箱", "瓶", zero, one), "换算基数不可为0！", Field::Base},
        {StockChecks::conversion(x, "箱", "瓶", one, zero), "换算数量不可为0！", Field::Quantity},
        {StockChecks::conversion(x, "箱", "瓶", m("900000000000000"), m("100")), "数量超出范围！", Field::Quantity},
        {StockChecks::conversion(x, "箱", "瓶", m("12"), m("2")), "", Field::None},
        {StockChecks::replenishment("", one, one), "厂商不可为空！", Field::Who},
        {StockChecks::replenishment(x, one, zero), "补货数量不可为0！", Field::Quantity},
        {StockChecks::replenishment(x, one, one), "", Field::None},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.v.message, QString::fromUtf8(k.message));
        EXPECT_EQ(k.v.focus, k.focus) << k.message;
    }
}

} // namespace
