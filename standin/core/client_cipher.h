#pragma once

#include <QByteArray>
#include <QString>

// Enciphering as the client's localCipher reads it, and the random values the back-end hands
// out. Shared by the stand-in back-end and the tests' fake back-end.
namespace ClientCipher {

// 4 random letters and digits, then plain, enciphered with AES-CBC (PKCS7 padding) under the
// UTF-8 bytes of keyText (16, 24 or 32 bytes) with its first 16 characters as the IV, in
// Base64. The empty text when the key does not fit.
QString encipher(const QString &plain, const QString &keyText);
// The same with the 4 leading characters given (for fixed test vectors).
QString encipherWithPrefix(const QString &plain, const QString &keyText, const QString &prefix);

// Bytes from the system's secure random source; empty when it fails.
QByteArray randomBytes(int count);
// count lower-case hexadecimal characters from randomBytes.
QString randomHex(int count);

} // namespace ClientCipher
