#pragma once

#include <QDate>
#include <QString>
#include <optional>

class Connection;

// Numbers of the documents issued per day: "XS" consumption bills, "YS"
// receivables and "YF" payables entered by hand. A number is the prefix, the
// day as "yyyymmdd" and a counter "0001" to "9999".
//
// The counter of each kind and day is a row of `djjs`, raised inside the
// transaction that uses the number: a number is given to one document only,
// whatever is deleted, un-audited or cleared later, and two programs on the
// same data never hold the same one.
namespace DocNumbers {

enum class Kind { XS, YS, YF };

inline const QString LimitMessage = QStringLiteral("每天录入不可超过9999单！");

QString prefix(Kind kind);
QString table(Kind kind);

// Takes the next number of `today`: raises the day's counter (inside the
// caller's transaction when there is one) past every number a stored row
// already carries. nullopt at the daily limit (`error` gets LimitMessage) or
// when the database fails (`error` gets its message).
std::optional<QString> take(Connection &c, Kind kind, const QDate &today, QString *error = nullptr);
// The number take() would give now, without taking it (shown in a dialog
// before its row is saved). nullopt as for take().
std::optional<QString> peek(Connection &c, Kind kind, const QDate &today, QString *error = nullptr);
// Gives back a number taken but never saved, when no later number of its kind
// and day was taken since: the next take() gives it again. True when given
// back.
bool giveBack(Connection &c, const QString &number);

// The counter written with four digits, or nullopt for 9999 and beyond.
std::optional<QString> nextCounter(int last);
// Characters 11-14 of a number as its counter; nullopt when they are not four
// digits.
std::optional<int> counterOf(const QString &number);

} // namespace DocNumbers
