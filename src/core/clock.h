#pragma once

#include <QDate>
#include <QDateTime>

// The program's clock. Tests pin it to a moment; the program reads the system
// time.
namespace Clock {
QDateTime now();
QDate today();
// Pins the clock to a moment; an invalid moment releases it.
void pin(const QDateTime &moment);
} // namespace Clock
