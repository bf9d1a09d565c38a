#pragma once

#include "core/money.h"

class MoneyEdit;
class QWidget;

// What the accounts dialogs share: reading an amount field.
namespace Finance {

// Reads the amount of a dialog field as the dialogs do: "-" alone becomes
// "0", more than two decimals are written back rounded; a text that is no
// amount or does not fit is refused with a message (the focus goes to the
// field) and gives the invalid amount.
Money readAmountField(QWidget *dialog, MoneyEdit *edit);

} // namespace Finance
