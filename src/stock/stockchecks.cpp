/*
 * Validates the stock dialogs' inputs before posting. Each check returns the first failing rule as
 * a message plus the field to focus, or an empty verdict when every rule passes. savedText
 * normalises number text so that the checks and the saves parse the same value.
 */
#include "stockchecks.h"

namespace StockChecks {
namespace {

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// An amount fails when either factor is invalid or when their product, rounded to cents, leaves
// Money's range.
Verdict amount(Money jg, Money sl)
{
    if (!jg.isValid() || !sl.isValid() || !(jg * sl).rounded2().isValid())
        return {QStringLiteral("金额超出范围！"), Field::Quantity};
    return {};
}

Verdict line(const QString &whoMessage, const QString &who, const QString &jsr, const QString &ppgg, Money jg,
             Money sl)
{
    if (blank(who))
        return {whoMessage, Field::Who};
    if (blank(jsr))
        return {QStringLiteral("经办人不可为空！"), Field::Jsr};
    if (blank(ppgg))
        return {QStringLiteral("商品不可为空！"), Field::Code};
    // A zero quantity is refused only when it parsed; an unparsable quantity falls through to
    // amount and gets the range message.
    if (sl.isValid() && sl.isZero())
        return {QStringLiteral("数量不可为0！"), Field::Quantity};
    return amount(jg, sl);
}

} // namespace

QString savedText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u"-" || t == u"." || t == u"-.")
        return QStringLiteral("0");
    const int dot = t.indexOf(u'.');
    // Only texts with more than two decimals are reparsed: "1.5" comes back unchanged, "2.345"
    // comes back with two decimals, and an unparsable text is returned as typed.
    if (dot >= 0 && t.size() - dot - 1 > 2) {
        const Money v = Money::parse(t);
        if (v.isValid())
            return v.toFixed2();
    }
    return t;
}

Verdict purchase(const QString &ghs, const QString &jsr, const QString &ppgg, Money jg, Money sl)
{
    return line(QStringLiteral("厂商不可为空！"), ghs, jsr, ppgg, jg, sl);
}

Verdict movement(const QString &lx, const QString &jsr, const QString &ppgg, Money jg, Money sl)
{
    return line(QStringLiteral("异动原因不可为空！"), lx, jsr, ppgg, jg, sl);
}

Verdict conversion(const QString &targetName, const QString &sourceUnit, const QString &targetUnit, Money base,
                   Money quantity)
{
    if (blank(targetName))
        return {QStringLiteral("换算商品不可为空！"), Field::Code};
    // Units are compared trimmed, so "kg" and "kg " count as the same unit.
    if (sourceUnit.trimmed() == targetUnit.trimmed())
        return {QStringLiteral("计量单位相同，不可转换！"), Field::SourceUnit};
    if (base.isValid() && base.isZero())
        return {QStringLiteral("换算基数不可为0！"), Field::Base};
    if (quantity.isValid() && quantity.isZero())
        return {QStringLiteral("换算数量不可为0！"), Field::Quantity};
    if (!base.isValid() || !quantity.isValid() || !(base * quantity).rounded2().isValid())
        return {QStringLiteral("数量超出范围！"), Field::Quantity};
    return {};
}

Verdict replenishment(const QString &ghs, Money jg, Money sl)
{
    if (blank(ghs))
        return {QStringLiteral("厂商不可为空！"), Field::Who};
    if (sl.isValid() && sl.isZero())
        return {QStringLiteral("补货数量不可为0！"), Field::Quantity};
    return amount(jg, sl);
}

} // namespace StockChecks
