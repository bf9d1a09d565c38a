#pragma once

#include <QDate>
#include <QString>
#include <optional>

class Connection;

// Numbers of the documents issued per day: "XS" consumption bills, "YS"
// receivables and "YF" payables entered by hand. A number is the prefix, the
// day as "yyyymmdd" and a counter "0001" to "9999".
namespace DocNumbers {

enum class Kind { XS, YS, YF };

inline const QString LimitMessage = QStringLiteral("每天录入不可超过9999单！");

QString prefix(Kind kind);
QString table(Kind kind);

// The next number of `today`, from the documents saved that day (by `kdrq`);
// nullopt at the daily limit (`error` gets LimitMessage) or when the table
// cannot be read (`error` gets the database's message).
std::optional<QString> issue(Connection &c, Kind kind, const QDate &today, QString *error = nullptr);
// The number after `saved`, on `today`, without reading the table: the
// counter goes on even across midnight. nullopt at the daily limit.
std::optional<QString> advance(const QString &saved, Kind kind, const QDate &today);
// The counter written with four digits, or nullopt for 9999 and beyond.
std::optional<QString> nextCounter(int last);

} // namespace DocNumbers
