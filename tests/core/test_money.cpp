/*
 * Checks the Money value type. It holds a signed 64-bit count of ten-thousandths, so "12" is raw
 * 120000 and the largest value is INT64_MAX, 922337203685477.5807. The tests cover parsing with
 * its error kinds, the fixed, one-decimal and shortest text forms with their rounding rules, and
 * arithmetic that rounds products and quotients to four decimals. Overflow gives an invalid value
 * that stays invalid through later arithmetic.
 */
#include "core/money.h"

#include <gtest/gtest.h>

namespace {

// Also records a test failure for text that does not parse, but still returns the value so the
// calling expectation runs.
Money m(const char *text)
{
    const Money v = Money::parse(QString::fromUtf8(text));
    EXPECT_TRUE(v.isValid()) << text;
    return v;
}

// Turns the text into a std::string so a mismatch shows both strings in the failure message.
std::string s(const QString &q) { return q.toStdString(); }

struct ParseCase
{
    const char *text;
    // Expected value in ten-thousandths.
    int64_t raw;
};

TEST(MoneyParse, AcceptsOperatorText)
{
    // A fifth decimal is rounded half to even: "1.23455" is 12345.5 ten-thousandths and goes to
    // 12346, and "1.23445" goes to 12344. "-0.00005" goes to 0. Surrounding blanks and a missing
    // side of the point are accepted.
    const ParseCase cases[] = {
        {"0", 0},          {"12", 120000},      {"12.5", 125000},    {"-3.25", -32500},
        {" 7 ", 70000},    {".5", 5000},        {"1.", 10000},       {"0.0001", 1},
        {"1.23456", 12346}, {"1.23455", 12346}, {"1.23445", 12344},  {"1.234451", 12345},
        {"-0.00005", 0},   {"922337203685477.5807", INT64_MAX},
    };
    for (const auto &c : cases) {
        Money::ParseError err;
        const Money v = Money::parse(QString::fromUtf8(c.text), &err);
        EXPECT_EQ(err, Money::ParseError::None) << c.text;
        EXPECT_EQ(v.raw(), c.raw) << c.text;
    }
}

TEST(MoneyParse, RefusesWhatIsNotANumber)
{
    // Blanks alone count as Empty. The error is Overflow only for well-formed digits past the
    // range, and one unit past the maximum is refused for either sign.
    const std::pair<const char *, Money::ParseError> cases[] = {
        {"", Money::ParseError::Empty},
        {"  ", Money::ParseError::Empty},
        {"-", Money::ParseError::NotANumber},
        {".", Money::ParseError::NotANumber},
        {"-.", Money::ParseError::NotANumber},
        {"1.2.3", Money::ParseError::NotANumber},
        {"abc", Money::ParseError::NotANumber},
        {"1e5", Money::ParseError::NotANumber},
        {"--1", Money::ParseError::NotANumber},
        {"1,000", Money::ParseError::NotANumber},
        {"99999999999999999", Money::ParseError::Overflow},
        {"922337203685477.5808", Money::ParseError::Overflow},
        {"-922337203685477.5808", Money::ParseError::Overflow},
        {"123456789012345678901234567890", Money::ParseError::Overflow},
    };
    for (const auto &[text, expected] : cases) {
        Money::ParseError err = Money::ParseError::None;
        const Money v = Money::parse(QString::fromUtf8(text), &err);
        EXPECT_FALSE(v.isValid()) << text;
        EXPECT_EQ(err, expected) << text;
        // Every error kind has a message to show the operator.
        EXPECT_FALSE(Money::errorText(err).isEmpty());
    }
}

TEST(MoneyFormat, TwoDecimalsRoundHalfToEven)
{
    // toFixed2 breaks ties to even: 12.345 gives 12.34 and 12.355 gives 12.36. A negative value
    // that rounds to zero prints without a minus sign.
    const std::pair<const char *, const char *> cases[] = {
        {"12.345", "12.34"}, {"12.355", "12.36"}, {"0.125", "0.12"}, {"0.135", "0.14"},
        {"12.3451", "12.35"}, {"-12.345", "-12.34"}, {"-0.004", "0.00"}, {"7", "7.00"},
        {"1.005", "1.00"},   {"8.4915", "8.49"},   {"0", "0.00"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(s(m(in).toFixed2()), out) << in;
}

TEST(MoneyFormat, OneDecimalRoundings)
{
    struct Case
    {
        const char *in;
        const char *away;
        const char *even;
    };
    // toFixed1 rounds ties away from zero and toFixed1Even rounds them to even. 12.25 gives 12.3
    // and 12.2, and -30.05 gives -30.1 and -30.0.
    const Case cases[] = {
        {"12.35", "12.4", "12.4"}, {"12.25", "12.3", "12.2"}, {"85", "85.0", "85.0"},
        {"-30.05", "-30.1", "-30.0"}, {"0.04", "0.0", "0.0"}, {"12.2501", "12.3", "12.3"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s(m(c.in).toFixed1()), c.away) << c.in;
        EXPECT_EQ(s(m(c.in).toFixed1Even()), c.even) << c.in;
    }
}

TEST(MoneyFormat, ShortestFormForTotals)
{
    // toShort drops trailing zeros and a bare point, and negative zero prints as 0.
    const std::pair<const char *, const char *> cases[] = {
        {"12.5", "12.5"}, {"100", "100"}, {"100.00", "100"}, {"0.0001", "0.0001"},
        {"-3.10", "-3.1"}, {"0", "0"}, {"-0", "0"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(s(m(in).toShort()), out) << in;
}

TEST(MoneyArithmetic, ProductsRoundToFourDecimalsHalfToEven)
{
    // The member price of the till: list price times discount, then "0.00".
    EXPECT_EQ(s((m("9.99") * m("0.85")).toShort()), "8.4915");
    // 9.99 × 0.85 is exactly 8.4915, kept at four decimals. Its fifth-decimal-free value is below
    // the cent tie, so it shows as 8.49.
    EXPECT_EQ(s((m("9.99") * m("0.85")).toFixed2()), "8.49");
    EXPECT_EQ(s((m("8.49") * m("3")).toFixed2()), "25.47");
    // 8.495 × 2 is exactly 16.99, so no cent rounding happens.
    EXPECT_EQ(s((m("8.495") * m("2")).toFixed2()), "16.99");
    EXPECT_EQ(s((m("3") * m("2.5")).toFixed2()), "7.50");
    // 0.0001 * 0.5 = 0.00005: a tie, goes to the even 0.0000.
    EXPECT_EQ((m("0.0001") * m("0.5")).raw(), 0);
    // 0.0003 * 0.5 = 0.00015: a tie, goes to the even 0.0002.
    EXPECT_EQ((m("0.0003") * m("0.5")).raw(), 2);
    EXPECT_EQ((m("-0.0003") * m("0.5")).raw(), -2);
}

TEST(MoneyArithmetic, QuotientsRoundToFourDecimals)
{
    // 10/3 is 3.33333… and stops at 3.3333, while 20/3 rounds up to 6.6667. The sign follows
    // ordinary division, and dividing by zero is invalid.
    EXPECT_EQ(s((m("10") / m("3")).toShort()), "3.3333");
    EXPECT_EQ(s((m("20") / m("3")).toShort()), "6.6667");
    EXPECT_EQ(s((m("-20") / m("3")).toShort()), "-6.6667");
    EXPECT_EQ(s((m("1") / m("-8")).toShort()), "-0.125");
    EXPECT_FALSE((m("1") / m("0")).isValid());
}

TEST(MoneyArithmetic, SumsAreExact)
{
    // A default Money starts at zero. Adding 0.01 a thousand times stays exact, with no binary
    // drift.
    Money total;
    for (int i = 0; i < 1000; ++i)
        total += m("0.01");
    EXPECT_EQ(total, m("10"));
    EXPECT_EQ(m("0.1") + m("0.2"), m("0.3"));
}

TEST(MoneyArithmetic, OverflowGivesInvalidNeverWraps)
{
    // The range is symmetric: -max is valid, but one unit beyond it in either direction is not.
    const Money max = Money::fromRaw(INT64_MAX);
    EXPECT_FALSE((max + m("0.0001")).isValid());
    EXPECT_FALSE((-max - m("0.0001")).isValid());
    EXPECT_FALSE((m("900000000000000") * m("2")).isValid());
    EXPECT_FALSE((m("900000000000000") / m("0.5")).isValid());
    // The integer is scaled by 10000, and that product exceeds the 64-bit range.
    EXPECT_FALSE(Money::fromInt(INT64_MAX / 1000).isValid());
    // Invalid stays invalid through later arithmetic and formats as nothing.
    const Money bad = max + max;
    EXPECT_FALSE((bad - max).isValid());
    EXPECT_FALSE((bad * m("0")).isValid());
    EXPECT_TRUE(bad.toFixed2().isEmpty());
    // Rounding the maximum to one decimal would round up past the range.
    EXPECT_FALSE(max.rounded1().isValid());
}

} // namespace
