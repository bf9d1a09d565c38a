#pragma once

#include "core/money.h"
#include "db/sqlvalue.h"

#include <QStringList>

class Dataset;
class QDate;
class MoneyEdit;
class QWidget;

// What the accounts windows share: running a list's statement, summing the
// shown rows and reading an amount field.
namespace Finance {

// Gives the shared query a new statement and opens it, with the grid frozen.
bool runStatement(Dataset &q, const QStringList &lines, const Bindings &bindings = {});
// The sum of a number field over the rows shown (0 when closed).
Money sumShown(const Dataset &q, const QString &field);

// Reads the amount of a dialog field as the dialogs do: "-" alone becomes
// "0", more than two decimals are written back rounded; a text that is no
// amount or does not fit is refused with a message (the focus goes to the
// field) and gives the invalid amount.
Money readAmountField(QWidget *dialog, MoneyEdit *edit);

// The dates as stored.
QString dateText(const QDate &date);

} // namespace Finance
