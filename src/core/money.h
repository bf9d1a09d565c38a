#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// A fixed-point amount with four decimals: a 64-bit integer scaled by 10000.
// Every amount, price, quantity, rate and point count of the shop is one.
//
// Arithmetic never wraps: a result that does not fit, or a division by zero,
// gives the invalid value, and any arithmetic on an invalid value stays
// invalid, so a caller checks isValid() once at the end of a computation.
class Money
{
public:
    static constexpr int64_t Scale = 10000;

    enum class ParseError { None, Empty, NotANumber, Overflow };

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t raw) { Money m; m.m_raw = raw; return m; }
    static Money fromInt(int64_t whole);
    static constexpr Money invalid() { return fromRaw(InvalidRaw); }

    // Operator text: optional blanks, an optional "-", digits with at most one
    // ".". More than four decimals round to four, half to even.
    static Money parse(QStringView text, ParseError *error = nullptr);
    static std::optional<Money> tryParse(QStringView text);
    // The message a window shows for a parse error.
    static QString errorText(ParseError error);

    constexpr int64_t raw() const { return m_raw; }
    constexpr bool isValid() const { return m_raw != InvalidRaw; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return isValid() && m_raw < 0; }

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    // Product and quotient rounded to four decimals, half to even.
    Money operator*(Money other) const;
    Money operator/(Money other) const;
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }
    Money abs() const;

    // Rounded to two decimals, half to even (the "0.00" pattern).
    Money rounded2() const;
    // Rounded to one decimal, half away from zero (the "0.0" pattern).
    Money rounded1() const;
    // Rounded to one decimal, half to even (the checkout's card payment).
    Money rounded1Even() const;
    // Rounded to two decimals, half away from zero (amount in words).
    Money rounded2Away() const;

    // "0.00": two decimals, half to even.
    QString toFixed2() const;
    // "0.0": one decimal, half away from zero.
    QString toFixed1() const;
    // One decimal, half to even.
    QString toFixed1Even() const;
    // Shortest form: "12.5", "100", "-0.0001".
    QString toShort() const;

    friend constexpr bool operator==(Money a, Money b) { return a.m_raw == b.m_raw; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.m_raw <=> b.m_raw; }

private:
    static constexpr int64_t InvalidRaw = INT64_MIN;
    static QString fixed(int64_t roundedRaw, int decimals);
    int64_t m_raw = 0;
};
