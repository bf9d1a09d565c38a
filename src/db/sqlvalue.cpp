/*
 * Converts a SqlValue to text, an amount or a whole number by testing each variant alternative in
 * turn and converting from whichever one is held; null gives an empty string, Money() or 0. Also
 * builds escaped patterns for LIKE searches.
 */
#include "sqlvalue.h"

QString SqlValue::toText() const
{
    if (auto t = textPtr())
        return *t;
    if (auto m = moneyPtr())
        return m->toShort();
    if (auto i = integerPtr())
        return QString::number(*i);
    if (auto r = realPtr())
        return QString::number(*r, 'g', 15);
    return {};
}

Money SqlValue::toMoney() const
{
    if (auto m = moneyPtr())
        return *m;
    if (auto t = textPtr())
        return t->trimmed().isEmpty() ? Money() : Money::parse(*t);
    if (auto i = integerPtr())
        return Money::fromInt(*i);
    // The real goes through fixed text with six decimals, e.g. 2.5 becomes "2.500000" before
    // parsing.
    if (auto r = realPtr())
        return Money::parse(QString::number(*r, 'f', 6));
    return Money();
}

qint64 SqlValue::toInteger() const
{
    if (auto i = integerPtr())
        return *i;
    if (auto m = moneyPtr())
        return m->raw() / Money::Scale;
    if (auto t = textPtr())
        return t->trimmed().toLongLong();
    if (auto r = realPtr())
        return qint64(*r);
    return 0;
}

QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'%';
    for (QChar c : text) {
        // Each of the three characters gets a backslash, e.g. "50%_off" gives "%50\%\_off%".
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    escaped += u'%';
    return escaped;
}
