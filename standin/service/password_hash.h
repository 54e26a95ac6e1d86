#pragma once

#include <QString>

// Salted password hashes as the stand-in keeps them: PBKDF2-HMAC-SHA256 with a random 16-byte
// salt, written "pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64 parts).
namespace PasswordHash {

inline constexpr int iterations = 100000;

// The empty text when the random source fails.
QString hash(const QString &password);
// Whether password matches stored (in constant time); false for anything unreadable.
bool verify(const QString &password, const QString &stored);

} // namespace PasswordHash
