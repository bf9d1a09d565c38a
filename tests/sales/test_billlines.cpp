// Prices, amounts and points of bill lines.
#include "sales/billlines.h"

#include <gtest/gtest.h>

namespace {

Money m(const char *t)
{
    return Money::parse(QString::fromLatin1(t));
}

TEST(BillLines, NewLinePricesByDiscountFlagAndLevel)
{
    struct Case
    {
        const char *xj, *zk, *zkbj, *jfjs, *level;
        const char *jg, *bcjf;
    } cases[] = {
        {"100", "0.85", "打折", "0.1", "金卡", "85", "8.5"},
        {"100", "0.85", "不打折", "0.1", "金卡", "100", "10"},
        {"9.99", "0.85", "打折", "0", "金卡", "8.49", "0"},    // 8.4915 written with "0.00"
        {"24.69", "0.5", "打折", "0", "金卡", "12.34", "0"},   // 12.345: half to even
        {"24.71", "0.5", "打折", "0", "金卡", "12.36", "0"},   // 12.355: half to even
        {"85", "1", "打折", "0.1", "无卡顾客", "85", "0"},      // no points without a card
    };
    for (const Case &c : cases) {
        const BillLines::Goods g{"洗护类", "A1", "洗发水", "瓶", QString::fromUtf8(c.zkbj), m(c.xj), m("40"), m(c.jfjs)};
        const auto p = BillLines::newLine(g, m(c.zk), QString::fromUtf8(c.level));
        EXPECT_EQ(p.jg, m(c.jg)) << c.xj << " x " << c.zk;
        EXPECT_EQ(p.je, p.jg);
        EXPECT_EQ(p.bcjf, m(c.bcjf)) << c.xj;
        EXPECT_EQ(p.cbje, m("40"));
        EXPECT_EQ(p.maoli, p.je - m("40"));
    }
}

TEST(BillLines, RepriceKeepsCostAmountAndEditFollowsPrice)
{
    // 9.99 at 0.85 for three: 8.49 x 3 = 25.47; the cost amount stays.
    const auto r = BillLines::reprice(m("9.99"), "打折", m("3"), m("0.1"), m("12"), m("0.85"), "金卡");
    EXPECT_EQ(r.jg, m("8.49"));
    EXPECT_EQ(r.je, m("25.47"));
    EXPECT_EQ(r.bcjf, m("2.55")); // 2.547
    EXPECT_EQ(r.cbje, m("12"));
    EXPECT_EQ(r.maoli, m("13.47"));

    // The price as rewritten (8.50) times 2 gives 17.00; return of one at 85.
    EXPECT_EQ(BillLines::edited(m("8.50"), m("2"), m("4"), m("0.1"), "金卡").je, m("17"));
    const auto back = BillLines::edited(m("85"), m("-1"), m("40"), m("0.1"), "金卡");
    EXPECT_EQ(back.je, m("-85"));
    EXPECT_EQ(back.cbje, m("-40"));
    EXPECT_EQ(back.bcjf, m("-8.5"));
    EXPECT_EQ(BillLines::edited(m("85"), m("2"), m("40"), m("0.1"), "无卡顾客").bcjf, Money());
}

} // namespace
