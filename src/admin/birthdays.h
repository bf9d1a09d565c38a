#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Connection;

// The member birthday reminder. A member has a birthday on a day when the
// birth date `csrq` (yyyymmdd) ends in that day's "mmdd".
namespace Birthdays {

// The days the reminder looks at: today and the four days after it.
constexpr int Days = 5;

// "mmdd" of the day `k` days after `today` (months and years roll over).
QString monthDay(const QDate &today, int k);

// The statement of the members born on one day, the pattern bound as ":md".
QString dayStatement();
// The pattern of day `k` for that statement: "%" + mmdd.
QString dayPattern(const QDate &today, int k);

// True when any member has a birthday today or in the next four days.
bool anyWithin(Connection &c, const QDate &today);

} // namespace Birthdays
