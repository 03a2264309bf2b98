/*
 * Turns passwords into salted PBKDF2-HMAC-SHA256 text through OpenSSL, and checks a typed password
 * against stored text. The stored form is "pbkdf2-sha256$iterations$salt$hash", with salt and hash
 * in base64. verify re-derives the hash from the stored salt and iteration count and compares the
 * two in constant time. Stored text without the prefix is compared as plain text.
 */
#include "data/PasswordHash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString Prefix = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

// The password is used as its UTF-8 bytes, and the output is always HashBytes (32) long.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(HashBytes, '\0');
    PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                      EVP_sha256(), HashBytes, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

} // namespace

namespace PasswordHash {

QString hash(const QString &password, int iterations)
{
    QByteArray salt(SaltBytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes);
    // A 16-byte salt gives 24 base64 characters and a 32-byte hash gives 44. Base64 never contains
    // '$', so verify's split yields exactly four parts.
    return QStringList {Prefix, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                        QString::fromLatin1(derive(password, salt, iterations).toBase64())}
        .join(QLatin1Char('$'));
}

bool isHashed(const QString &stored)
{
    return stored.startsWith(Prefix + QLatin1Char('$'));
}

bool verify(const QString &password, const QString &stored)
{
    if (!isHashed(stored))
        return password == stored; // a plain-text value of an older file; NULL reads as empty
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    // A wrong part count leaves ok false, so verify returns false. A zero or negative count is
    // rejected too.
    const int iterations = parts.size() == 4 ? parts.at(1).toInt(&ok) : 0;
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    const QByteArray actual = derive(password, salt, iterations);
    // The sizes are checked first because CRYPTO_memcmp only compares the given length.
    return expected.size() == actual.size()
        && CRYPTO_memcmp(expected.constData(), actual.constData(), size_t(actual.size())) == 0;
}

} // namespace PasswordHash
