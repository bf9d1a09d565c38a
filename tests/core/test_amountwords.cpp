/*
 * Checks that amountInWords writes a parsed Money as a cheque-style amount in Chinese capital
 * numerals, with 圆, 角 and 分 units, 零 for skipped places and 整 when there are no cents. It also
 * checks that negative and invalid amounts give an empty string. The table rounds to cents before
 * spelling: "1.005" becomes 1.01 and is written 壹圆零壹分.
 */
#include "core/amountwords.h"

#include <gtest/gtest.h>

namespace {

TEST(AmountInWords, WorkedResults)
{
    // Gaps inside a section and gaps between 万 and 亿 each take one 零, as in "100010000". A zero 角
    // before a non-zero 分 also takes 零, so "12.05" gives 壹拾贰圆零伍分.
    const std::pair<const char *, const char *> cases[] = {
        {"0", "零"},
        {"0.01", "壹分"},
        {"0.05", "伍分"},
        {"0.5", "伍角整"},
        {"0.50", "伍角整"},
        {"0.55", "伍角伍分"},
        {"1", "壹圆整"},
        {"2.3", "贰圆叁角整"},
        {"10", "壹拾圆整"},
        {"12.05", "壹拾贰圆零伍分"},
        {"30.07", "叁拾圆零柒分"},
        {"100.1", "壹佰圆壹角整"},
        {"1005", "壹仟零伍圆整"},
        {"10000", "壹万圆整"},
        {"105000", "壹拾万伍仟圆整"},
        {"1050000", "壹佰零伍万圆整"},
        {"100000000", "壹亿圆整"},
        {"100010000", "壹亿零壹万圆整"},
        {"123456789.12", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖圆壹角贰分"},
        {"1000000.01", "壹佰万圆零壹分"},
        {"200000000", "贰亿圆整"},
        // Three decimals round half away from zero first.
        {"1.005", "壹圆零壹分"},
        {"0.004", "零"},
        {"0.995", "壹圆整"},
        {"1000000000000", "壹万亿圆整"},
    };
    for (const auto &[amount, words] : cases)
        EXPECT_EQ(amountInWords(Money::parse(QString::fromUtf8(amount))).toStdString(), words) << amount;
}

TEST(AmountInWords, NegativeOrInvalidGivesNothing)
{
    EXPECT_TRUE(amountInWords(Money::parse(u"-1")).isEmpty());
    EXPECT_TRUE(amountInWords(Money::invalid()).isEmpty());
}

} // namespace
