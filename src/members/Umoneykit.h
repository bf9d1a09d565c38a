#pragma once

#include "core/money.h"

class MoneyEdit;
class QWidget;

// What the top-up and exchange dialogs share.
namespace MoneyKit {

// Reads an amount field as the dialogs do: "-" or "." alone becomes "0",
// more than two decimals are written back rounded half to even; a text that
// is no number or does not fit is refused with its message (focus on the
// field) and gives the invalid amount.
Money readAmount(QWidget *dialog, MoneyEdit *edit);

} // namespace MoneyKit
