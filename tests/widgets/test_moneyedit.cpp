/*
 * Drives MoneyEdit through typed keys, pasted text and reads. Each typing case sets the sign rule,
 * the empty value and the length cap before its keys go in. The later tests check value(),
 * trimDecimals rounding to two decimals half to even, and read(), which gives a valid Money or a
 * refusal message.
 */
#include "kitfixture.h"
#include "widgets/moneyedit.h"

#include <QTest>

namespace {

// What typing does to a numeric field: the text before, the keys (a "<" is a
// backspace), the text after.
struct TypingCase
{
    const char *name;
    bool negative;
    // Text the field falls back to once emptied; an empty string lets it stay empty.
    const char *empty;
    // Zero leaves the length limit unset.
    int maxLength;
    const char *before;
    const char *keys;
    const char *after;
};

// In the discount case, three backspaces empty 0.8 and the field shows its empty value 1. In the
// first emptied case, the next digit 3 replaces the shown 0.
const TypingCase typingCases[] = {
    {"digits and one point", false, "0", 0, "", "12.5", "12.5"},
    {"second point refused", false, "0", 0, "12.5", ".3", "12.53"},
    {"letters and blanks dropped", false, "0", 0, "1", "a2 b,3", "123"},
    {"minus refused where not allowed", false, "0", 0, "", "-5", "5"},
    {"minus as first character", true, "0", 0, "", "-5.5", "-5.5"},
    {"second minus refused", true, "0", 0, "", "-5-", "-5"},
    {"minus only first", true, "0", 0, "5", "-", "5"},
    {"emptied field shows 0, next digit replaces it", false, "0", 0, "7", "<3", "3"},
    {"emptied field stays 0", false, "0", 0, "12", "<<", "0"},
    {"discount field empties to 1", false, "1", 0, "0.8", "<<<", "1"},
    {"field that may stay empty", false, "", 8, "1981", "<<<<", ""},
    {"six characters at most", false, "0", 6, "", "1234567", "123456"},
};

TEST(MoneyEditTest, TypingFollowsTheNumericFieldRules)
{
    ensureApplication();
    for (const TypingCase &c : typingCases) {
        MoneyEdit e;
        e.setAllowNegative(c.negative);
        e.setEmptyValue(QString::fromLatin1(c.empty));
        if (c.maxLength)
            e.setMaxLength(c.maxLength);
        e.setText(QString::fromLatin1(c.before));
        // Moving to the end without selecting makes the keys append instead of replacing the text.
        e.end(false);
        for (const char *k = c.keys; *k; ++k) {
            if (*k == '<')
                QTest::keyClick(&e, Qt::Key_Backspace);
            else
                QTest::keyClicks(&e, QString(QChar::fromLatin1(*k)));
        }
        EXPECT_EQ(s(e.text()), c.after) << c.name;
    }
}

TEST(MoneyEditTest, PastedTextFollowsTheSameRules)
{
    ensureApplication();
    MoneyEdit e;
    e.setText(QStringLiteral("1"));
    e.end(false);
    // Pasted text is taken whole or not at all: 2a holds a letter, and .5 would add a second point
    // to 1.25.
    e.insert(QStringLiteral("2a"));
    EXPECT_EQ(s(e.text()), "1");
    e.insert(QStringLiteral(".25"));
    EXPECT_EQ(s(e.text()), "1.25");
    e.insert(QStringLiteral(".5"));
    EXPECT_EQ(s(e.text()), "1.25");
}

TEST(MoneyEditTest, ValueAndDecimalTrimming)
{
    ensureApplication();
    MoneyEdit e;
    e.setAllowNegative(true);
    struct
    {
        const char *text;
        bool valid;
        const char *trimmed; // text after trimDecimals
    } cases[] = {
        {"12.5", true, "12.5"},
        {"12.345", true, "12.34"}, // half to even
        {"12.355", true, "12.36"},
        {"0.125", true, "0.12"},
        {"-1.005", true, "-1.00"},
        {"123.4567", true, "123.46"},
        {"7.", true, "7."},
        {"-", false, "-"},
        {".", false, "."},
    };
    // trimDecimals keeps shorter text as it is, a trailing point as in 7., and text that has no
    // valid value.
    for (const auto &c : cases) {
        e.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(e.value().isValid(), c.valid) << c.text;
        e.trimDecimals();
        EXPECT_EQ(s(e.text()), c.trimmed) << c.text;
    }
    // value() keeps all four decimals and only trimDecimals rounds. setValue shows the shortest
    // form, -3.5 for -3.50.
    e.setText(QStringLiteral("12.3456"));
    EXPECT_EQ(e.value(), Money::parse(u"12.3456"));
    e.setValue(Money::parse(u"-3.50"));
    EXPECT_EQ(s(e.text()), "-3.5");
}

} // namespace

namespace {

TEST(MoneyEditTest, ReadGivesTheValueOrTheMessage)
{
    ensureApplication();
    struct Case
    {
        const char *text;
        bool negative;
        const char *value;   // shortest form, or "" when refused
        const char *message; // when refused
    };
    const Case cases[] = {
        {"12.5", false, "12.5", ""},
        {" 7 ", false, "7", ""},
        {"-3", true, "-3", ""},
        {"-", true, "", "不是有效的数值！"},
        {".", false, "", "不是有效的数值！"},
        {"1.2.3", false, "", "不是有效的数值！"},
        {"-3", false, "-3", ""}, // an imported row's negative value
        {"99999999999999999", false, "", "数值超出范围！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        MoneyEdit e;
        e.setAllowNegative(c.negative);
        e.setText(QString::fromLatin1(c.text)); // as a pasted or loaded text would stand
        QString message = QStringLiteral("unchanged");
        const Money m = e.read(&message);
        // A nonempty expected value marks an accepted case, where the message must keep its
        // sentinel; read writes the message only on refusal.
        if (*c.value) {
            ASSERT_TRUE(m.isValid());
            EXPECT_EQ(s(m.toShort()), c.value);
            EXPECT_EQ(s(message), "unchanged");
        } else {
            EXPECT_FALSE(m.isValid());
            EXPECT_EQ(s(message), c.message);
        }
    }
}

} // namespace
