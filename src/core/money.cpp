/*
 * Implements fixed-point money whose raw integer counts ten-thousandths, as the
 * five-to-four-decimal step in parse shows. Each operation widens to __int128, computes there and
 * returns through fromWide, which gives the invalid value outside ±INT64_MAX, and an invalid
 * operand makes every arithmetic result invalid. divRound and roundTo do the rounding of products,
 * quotients and the rounded methods, half to even or half away from zero. fixed formats an already
 * rounded raw value with one, two or four decimals.
 */
#include "money.h"

namespace {

using Wide = __int128;
constexpr int64_t MaxRaw = INT64_MAX;

Money fromWide(Wide v)
{
    // The bound is symmetric, so INT64_MIN never comes out of here.
    if (v > MaxRaw || v < -static_cast<Wide>(MaxRaw))
        return Money::invalid();
    return Money::fromRaw(static_cast<int64_t>(v));
}

// Divides num by den (den > 0) to the nearest integer; a tie goes to the even
// result or away from zero.
Wide divRound(Wide num, Wide den, bool halfEven)
{
    const bool neg = num < 0;
    // Works on the magnitude so ties round symmetrically: -25/10 gives -2 half-even (q=2 is even)
    // and -3 away from zero.
    const Wide m = neg ? -num : num;
    Wide q = m / den;
    const Wide r = m % den;
    if (2 * r > den || (2 * r == den && (!halfEven || (q & 1))))
        ++q;
    return neg ? -q : q;
}

Money roundTo(Money v, int64_t unit, bool halfEven)
{
    if (!v.isValid())
        return v;
    // Unit 100 keeps two decimals and 1000 one: raw 50 (0.005) becomes 100 (0.01) away from zero,
    // but 0 half-even.
    return fromWide(divRound(v.raw(), unit, halfEven) * unit);
}

} // namespace

Money Money::fromInt(int64_t whole)
{
    return fromWide(static_cast<Wide>(whole) * Scale);
}

Money Money::parse(QStringView text, ParseError *error)
{
    auto fail = [&](ParseError e) {
        if (error)
            *error = e;
        return invalid();
    };
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return fail(ParseError::Empty);

    qsizetype i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        ++i;
    }
    Wide whole = 0;
    Wide frac = 0;       // the first five decimals, scaled by 100000
    int fracDigits = 0;
    bool sticky = false; // a non-zero digit beyond the fifth decimal
    bool anyDigit = false;
    bool point = false;
    // Caps the integer part so a long digit string cannot overflow Wide; smaller values still meet
    // fromWide's range check.
    const Wide limit = static_cast<Wide>(MaxRaw) * 10; // far beyond any valid value
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            if (point)
                return fail(ParseError::NotANumber);
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return fail(ParseError::NotANumber);
        anyDigit = true;
        const int d = c.unicode() - u'0';
        if (!point) {
            whole = whole * 10 + d;
            if (whole > limit)
                return fail(ParseError::Overflow);
        } else if (fracDigits < 5) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (d != 0) {
            // Digits past the fifth decimal are not stored; only whether any is non-zero matters,
            // to break a tie.
            sticky = true;
        }
    }
    if (!anyDigit)
        return fail(ParseError::NotANumber);
    while (fracDigits < 5) {
        frac *= 10;
        ++fracDigits;
    }
    // Round the five kept decimals to four, half to even; digits beyond the
    // fifth only break a tie upwards.
    Wide raw = whole * Scale + frac / 10;
    const int fifth = static_cast<int>(frac % 10);
    // 1.23455 gives raw 12345 with fifth 5 and raw odd, so 12346; 1.23445 stays 12344; 1.234451
    // becomes 12345 through sticky.
    if (fifth > 5 || (fifth == 5 && (sticky || (raw & 1))))
        ++raw;
    // The sign is applied after rounding the magnitude, so -1.23455 mirrors 1.23455.
    if (neg)
        raw = -raw;
    const Money m = fromWide(raw);
    if (!m.isValid())
        return fail(ParseError::Overflow);
    if (error)
        *error = ParseError::None;
    return m;
}

std::optional<Money> Money::tryParse(QStringView text)
{
    const Money m = parse(text);
    if (!m.isValid())
        return std::nullopt;
    return m;
}

QString Money::errorText(ParseError error)
{
    switch (error) {
    case ParseError::None:
        return {};
    case ParseError::Empty:
        return QStringLiteral("数值不可为空！");
    case ParseError::NotANumber:
        return QStringLiteral("不是有效的数值！");
    case ParseError::Overflow:
        return QStringLiteral("数值超出范围！");
    }
    return {};
}

Money Money::operator+(Money other) const
{
    if (!isValid() || !other.isValid())
        return invalid();
    return fromWide(static_cast<Wide>(m_raw) + other.m_raw);
}

Money Money::operator-(Money other) const
{
    if (!isValid() || !other.isValid())
        return invalid();
    return fromWide(static_cast<Wide>(m_raw) - other.m_raw);
}

Money Money::operator-() const
{
    return isValid() ? fromRaw(-m_raw) : invalid();
}

Money Money::operator*(Money other) const
{
    if (!isValid() || !other.isValid())
        return invalid();
    // The product of two raws carries the scale twice, and dividing by Scale half-even removes
    // one: 15000*15000/10000 = 22500, so 1.5*1.5 is 2.25.
    return fromWide(divRound(static_cast<Wide>(m_raw) * other.m_raw, Scale, true));
}

Money Money::operator/(Money other) const
{
    if (!isValid() || !other.isValid() || other.m_raw == 0)
        return invalid();
    // The numerator is scaled first so the quotient keeps four decimals; a negative divisor's sign
    // moves to it because divRound needs den > 0.
    Wide num = static_cast<Wide>(m_raw) * Scale;
    Wide den = other.m_raw;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return fromWide(divRound(num, den, true));
}

Money Money::abs() const
{
    return isNegative() ? -*this : *this;
}

Money Money::rounded2() const { return roundTo(*this, 100, true); }
Money Money::rounded1() const { return roundTo(*this, 1000, false); }
Money Money::rounded1Even() const { return roundTo(*this, 1000, true); }
Money Money::rounded2Away() const { return roundTo(*this, 100, false); }

QString Money::fixed(int64_t roundedRaw, int decimals)
{
    const bool neg = roundedRaw < 0;
    // Taking the magnitude as -(x+1)+1 in unsigned avoids negating INT64_MIN.
    const uint64_t m = neg ? static_cast<uint64_t>(-(roundedRaw + 1)) + 1 : static_cast<uint64_t>(roundedRaw);
    const uint64_t whole = m / Scale;
    uint64_t frac = m % Scale;
    QString s = QString::number(whole);
    if (decimals > 0) {
        // Truncating division drops the unused decimals, which are zero because the callers pass a
        // value already rounded to that many.
        for (int i = decimals; i < 4; ++i)
            frac /= 10;
        s += u'.' + QString::number(frac).rightJustified(decimals, u'0');
    }
    // m != 0 keeps a zero from printing as -0.00.
    if (neg && m != 0)
        s.prepend(u'-');
    return s;
}

QString Money::toFixed2() const
{
    const Money r = rounded2();
    return r.isValid() ? fixed(r.raw(), 2) : QString();
}

QString Money::toFixed1() const
{
    const Money r = rounded1();
    return r.isValid() ? fixed(r.raw(), 1) : QString();
}

QString Money::toFixed1Even() const
{
    const Money r = rounded1Even();
    return r.isValid() ? fixed(r.raw(), 1) : QString();
}

QString Money::toShort() const
{
    if (!isValid())
        return {};
    QString s = fixed(m_raw, 4);
    // Trailing zeros go, then a bare point: 1.5000 gives 1.5 and 0.0000 gives 0.
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}
