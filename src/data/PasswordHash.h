#pragma once

#include <QString>

// Account passwords are stored as salted PBKDF2-HMAC-SHA256 hashes:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>". A stored value
// without that prefix is a plain-text password from an older file.
namespace PasswordHash {

inline constexpr int DefaultIterations = 120000;

QString hash(const QString &password, int iterations = DefaultIterations);
bool isHashed(const QString &stored);
// NULL/empty stored means an empty password. A plain-text stored value is
// compared exactly (case-sensitive); the caller rehashes it after a login.
bool verify(const QString &password, const QString &stored);

} // namespace PasswordHash
