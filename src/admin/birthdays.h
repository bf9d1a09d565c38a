#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "db/sqlvalue.h"

class Connection;

// The member birthday reminder. A member has a birthday on a day when the
// birth date `csrq` (yyyymmdd) ends in that day's "mmdd".
namespace Birthdays {

// The days the reminder looks at: today and the four days after it.
constexpr int Days = 5;

// "mmdd" of the day `k` days after `today` (months and years roll over).
QString monthDay(const QDate &today, int k);

// The "mmdd" of the birthdays kept on day `k`: its own, and on 28 February
// of a year without a 29th also "0229" (members born on a leap day).
QStringList monthDays(const QDate &today, int k);

// The statement of the members born on one day, its patterns bound as
// ":md" and ":md2" (the same pattern twice when the day keeps one).
QString dayStatement();
// The bindings of day `k` for that statement: "%" + mmdd.
Bindings dayBindings(const QDate &today, int k);

// True when any member has a birthday today or in the next four days.
bool anyWithin(Connection &c, const QDate &today);

} // namespace Birthdays
