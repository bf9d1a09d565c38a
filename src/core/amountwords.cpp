/*
 * Turns an amount into capital Chinese numerals by rounding it to cents, reading the integer
 * digits from the units place upwards, then the two decimals, and prepending each digit with its
 * unit from one shared character table. Runs of zeros collapse into a single 零, and a zero 分
 * becomes 整.
 */
#include "amountwords.h"

namespace {

// Digits 0-9, an unused slot, the decimal units 分 角, then the integer units
// from the units place upwards.
const QString Table = QStringLiteral("零壹贰叁肆伍陆柒捌玖◇分角圆拾佰仟万拾佰仟亿拾佰仟万");

QChar digitChar(int d) { return Table.at(d); }

QString integerUnit(int place)
{
    // Place 1 is index 13 (圆); place 13 reaches the last index, 25 (万), and place 14 falls past
    // the end and gets no unit.
    const int pos = 13 + place - 1;
    return pos < Table.size() ? QString(Table.at(pos)) : QString();
}

} // namespace

QString amountInWords(Money amount)
{
    const Money x = amount.rounded2Away();
    if (!x.isValid() || x.isNegative())
        return {};
    if (x.isZero())
        return QStringLiteral("零");

    const QString s = x.toFixed2(); // already two decimals, so no further rounding
    const QString intDigits = s.left(s.size() - 3);
    const int tenths = s.at(s.size() - 2).digitValue();
    const int hundredths = s.at(s.size() - 1).digitValue();
    const bool small = x < Money::fromInt(1);

    QString words;
    bool z = small;
    const int n = intDigits.size();
    for (int i = 1; i <= n; ++i) {
        const int d = intDigits.at(n - i).digitValue();
        QString digit;
        // A zero is written only after a non-zero lower digit and never at places 1, 5 or 9, whose
        // units carry it: 100.50 gives 壹佰圆, then 伍角整.
        if (!(d == 0 && (z || i == 1 || i == 5 || i == 9)))
            digit = digitChar(d);
        QString unit;
        if (d != 0 || i == 5 || i == 9 || (i == 1 && !z))
            unit = integerUnit(i);
        words.prepend(digit + unit);
        z = d == 0;
    }
    // Places 5 and 9 always get their unit, so 100000000 first reads 壹亿万圆, and this collapses it
    // to 壹亿圆.
    words.replace(QStringLiteral("亿万"), QStringLiteral("亿"));

    QString decimals;
    z = false;
    const int decimalDigits[2] = {hundredths, tenths};
    for (int i = 1; i <= 2; ++i) {
        const int d = decimalDigits[i - 1];
        QString digit;
        if (!(d == 0 && (i == 1 || z || small)))
            digit = digitChar(d);
        QString unit;
        if (d > 0)
            unit = Table.at(i == 1 ? 11 : 12);
        else if (i == 1)
            unit = QStringLiteral("整");
        decimals.prepend(digit + unit);
        z = d == 0;
    }
    return words + decimals;
}
