#pragma once

#include "core/money.h"

#include <QString>
#include <utility>
#include <variant>
#include <vector>

// One value going into or coming out of a statement. Number columns travel as
// Money (stored as the scaled integer); other whole numbers (id, count) as
// qint64.
class SqlValue
{
public:
    SqlValue() = default;
    SqlValue(const QString &text) : m_v(text) {}
    SqlValue(const char *text) : m_v(QString::fromUtf8(text)) {}
    SqlValue(const char16_t *text) : m_v(QString::fromUtf16(text)) {}
    SqlValue(Money money) : m_v(money) {}
    SqlValue(qint64 integer) : m_v(integer) {}
    SqlValue(int integer) : m_v(qint64(integer)) {}
    SqlValue(double real) : m_v(real) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isText() const { return std::holds_alternative<QString>(m_v); }
    bool isMoney() const { return std::holds_alternative<Money>(m_v); }
    bool isInteger() const { return std::holds_alternative<qint64>(m_v); }
    bool isReal() const { return std::holds_alternative<double>(m_v); }

    // Text as a grid shows it: numbers in their shortest form, null as "".
    QString toText() const;
    // The value as an amount: text is parsed, null is zero; text that is not a
    // number gives the invalid amount.
    Money toMoney() const;
    qint64 toInteger() const;

    const QString *textPtr() const { return std::get_if<QString>(&m_v); }
    const Money *moneyPtr() const { return std::get_if<Money>(&m_v); }
    const qint64 *integerPtr() const { return std::get_if<qint64>(&m_v); }
    const double *realPtr() const { return std::get_if<double>(&m_v); }

    friend bool operator==(const SqlValue &a, const SqlValue &b) { return a.m_v == b.m_v; }

private:
    std::variant<std::monostate, QString, Money, qint64, double> m_v;
};

// Named parameters of a statement: {":bm", "123"}.
using Bindings = std::vector<std::pair<QString, SqlValue>>;

// The pattern for "like :p escape '\'" that finds text containing `text`
// literally, "%" and "_" included.
QString containsPattern(const QString &text);
