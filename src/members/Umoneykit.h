#pragma once

#include "core/money.h"
#include "db/sqlvalue.h"

#include <QList>
#include <QStringList>

class Dataset;
class MoneyEdit;
class QDate;
class QLineEdit;
class QToolButton;
class QWidget;

// What the top-up, exchange and account history windows share: running a
// list's statement, summing the rows shown, and the dialogs' small parts.
namespace MoneyKit {

// Gives the query a new statement and opens it, with its grids frozen.
bool runStatement(Dataset &q, const QStringList &lines, const Bindings &bindings = {});
// The sum of a number field over the rows shown (0 when closed).
Money sumShown(const Dataset &q, const QString &field);
// Runs an open query again (staying near its row), so that a list showing
// the members or the gifts follows what a posting changed; a closed one is
// left closed.
void refreshIfOpen(Dataset &q);
// The dates as stored.
QString dateText(const QDate &date);

// Reads an amount field as the dialogs do: "-" or "." alone becomes "0",
// more than two decimals are written back rounded half to even; a text that
// is no number or does not fit is refused with its message (focus on the
// field) and gives the invalid amount.
Money readAmount(QWidget *dialog, MoneyEdit *edit);

// A picker button "…" with its hint, outside the Enter chain.
QToolButton *pickButton(QWidget *parent, const QString &name, const QString &hint);
// Widgets side by side on one row of a form.
QWidget *inRow(QWidget *parent, const QList<QWidget *> &widgets);
QLineEdit *readOnlyEdit(QWidget *parent, const QString &name);

} // namespace MoneyKit
