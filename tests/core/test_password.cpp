/*
 * Checks Password::hash and Password::verify. Hashes carry a "pbkdf2-sha256$" prefix and a
 * per-call salt, so hashing the same text twice differs. A hash verifies only its own text, case
 * included, and a stored value that is not a well-formed hash never verifies, not even against
 * itself or an empty password.
 */
#include "core/password.h"

#include <gtest/gtest.h>

namespace {

TEST(Password, HashVerifiesOnlyTheSamePassword)
{
    // The inputs are the empty password, quote and SQL-like characters, and a 200-character
    // Chinese text.
    const QString texts[] = {QString(), QStringLiteral("888888"), QStringLiteral("Ab'\"%;--"),
                             QStringLiteral("密码").repeated(100)};
    for (const QString &p : texts) {
        const QString h = Password::hash(p);
        EXPECT_TRUE(h.startsWith(QStringLiteral("pbkdf2-sha256$")));
        EXPECT_NE(h, p);
        EXPECT_TRUE(Password::verify(p, h));
        EXPECT_FALSE(Password::verify(p + u'x', h));
    }
    // Case matters.
    EXPECT_FALSE(Password::verify(QStringLiteral("abc"), Password::hash(QStringLiteral("ABC"))));
}

TEST(Password, SaltMakesEveryHashDifferent)
{
    EXPECT_NE(Password::hash(QStringLiteral("1")), Password::hash(QStringLiteral("1")));
}

TEST(Password, MalformedStoredValueNeverMatches)
{
    // The cases are a bare password, a non-numeric count, empty salt and digest, and another
    // scheme's prefix. Each must be refused.
    const QString texts[] = {QString(), QStringLiteral("888888"), QStringLiteral("pbkdf2-sha256$x$00$00"),
                             QStringLiteral("pbkdf2-sha256$1000$$"), QStringLiteral("md5$1$aa$bb")};
    for (const QString &stored : texts) {
        EXPECT_FALSE(Password::verify(stored, stored));
        EXPECT_FALSE(Password::verify(QString(), stored));
    }
}

} // namespace
