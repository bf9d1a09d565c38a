/*
 * Returns the system time unless a valid moment was pinned, which then wins.
 */
#include "clock.h"

namespace {
// A default QDateTime is invalid, so the clock starts unpinned.
QDateTime pinned;
}

QDateTime Clock::now()
{
    return pinned.isValid() ? pinned : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::pin(const QDateTime &moment)
{
    pinned = moment;
}
