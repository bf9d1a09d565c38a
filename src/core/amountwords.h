#pragma once

#include "money.h"

#include <QString>

// The amount in Chinese capital numerals (大写) as printed on bills and
// receipts: 12.05 gives "壹拾贰圆零伍分". The amount must not be negative; a
// caller that may hold a negative amount passes its absolute value and adds
// the sign itself. Places beyond the thirteenth (万亿) get no unit.
QString amountInWords(Money amount);
