#pragma once

#include <QString>

// How the back-end enciphers the secrets it sends (and reads the ones sent back): AES-CBC with
// PKCS7 padding, the key the UTF-8 bytes of a 32-character text, the IV its first 16
// characters, Base64 out. The plain text carries 4 random characters in front.
namespace StandinCipher {

// The enciphered text; the plain text unchanged when the key text is not a usable AES key.
QString encipher(const QString &plain, const QString &keyText);
// The plain text without its 4 leading characters; the input unchanged when it does not
// decipher with that key.
QString decipher(const QString &text, const QString &keyText);

// A secret for a reply: enciphered with the session key, or plain while there is none (an
// empty secret stays empty).
QString forReply(const QString &plain, const QString &sessionKey);
// A secret the client sent back: deciphered when it is one this service enciphered, else as is.
QString fromRequest(const QString &text, const QString &sessionKey);

} // namespace StandinCipher
