#pragma once

#include <QByteArray>

// The key of the shop's database file, built into the program. A raw 256-bit
// key: opening costs no key derivation.
QByteArray databaseKey();
