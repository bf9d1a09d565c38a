#pragma once

#include <QString>

// Operator passwords are kept as salted PBKDF2-SHA256 hashes, never as text.
// The stored form is "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
namespace Password {
QString hash(const QString &password);
// True when the password matches the stored hash. An empty password is a
// password like any other.
bool verify(const QString &password, const QString &stored);
} // namespace Password
