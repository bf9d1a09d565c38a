#pragma once

#include "core/money.h"

#include <QString>

// The checks of the stock dialogs' saves, in the order the operator meets
// them. A verdict names the message and the field that gets the focus.
namespace StockChecks {

enum class Field { None, Who, Jsr, Code, Price, Quantity, SourceUnit, Base };

struct Verdict
{
    QString message;
    Field focus = Field::None;
    bool ok() const { return message.isEmpty(); }
};

// A number field's text as it is saved: blank, a lone "-" or "." is "0"; a text
// with more than two decimals is rewritten with "0.00" (half to even).
QString savedText(const QString &text);

// The purchase dialog (`who` the supplier) and the movement dialog (`who` the
// reason): the four checks, then an amount that does not fit.
Verdict purchase(const QString &ghs, const QString &jsr, const QString &ppgg, Money jg, Money sl);
Verdict movement(const QString &lx, const QString &jsr, const QString &ppgg, Money jg, Money sl);

// Unit conversion: the target, the units, the base and the quantity.
Verdict conversion(const QString &targetName, const QString &sourceUnit, const QString &targetUnit, Money base,
                   Money quantity);

// Replenishment: the supplier and the quantity.
Verdict replenishment(const QString &ghs, Money jg, Money sl);

} // namespace StockChecks
