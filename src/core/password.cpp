/*
 * Hashes and checks operator passwords with OpenSSL's PBKDF2-HMAC-SHA256. hash() draws a random
 * 16-byte salt, derives a 32-byte key with 60000 iterations and joins scheme, count, salt hex and
 * key hex with "$". verify() splits such a string, checks every field, then derives again with the
 * stored count and salt. Both go through derive(), which yields an empty array when OpenSSL
 * reports failure.
 */
#include "password.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int Iterations = 60000;
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
const QString Scheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(HashBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), HashBytes,
                                     reinterpret_cast<unsigned char *>(out.data()));
    return ok == 1 ? out : QByteArray();
}

} // namespace

QString Password::hash(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // No salt, no hash: a failed random draw gives an empty string.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        return {};
    const QByteArray h = derive(password, salt, Iterations);
    if (h.isEmpty())
        return {};
    return QStringList{Scheme, QString::number(Iterations), QString::fromLatin1(salt.toHex()),
                       QString::fromLatin1(h.toHex())}
        .join(u'$');
}

bool Password::verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != Scheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // A count outside 1..10,000,000 is refused before any work, so a stored string cannot ask for
    // an arbitrarily long derivation.
    if (!ok || iterations <= 0 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != HashBytes)
        return false;
    const QByteArray h = derive(password, salt, iterations);
    // CRYPTO_memcmp compares all 32 bytes, so the time taken does not depend on how many leading
    // bytes matched.
    return h.size() == HashBytes && CRYPTO_memcmp(h.constData(), expected.constData(), HashBytes) == 0;
}
