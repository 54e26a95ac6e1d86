#pragma once

#include <QJsonValue>
#include <QString>

// Deciphers a text the back-end sent enciphered (Base64 of AES-CBC with PKCS7 padding) with the
// built-in key or, when asked, the session key; the plain text drops its first 4 characters.
// Anything that fails gives the input back unchanged.
QString localCipher(const QString &text, bool useSessionKey = false);
// The same for a record value: a value that is not a text comes back unchanged.
QJsonValue localCipher(const QJsonValue &value, bool useSessionKey = false);
// Deciphers with an explicit key text (the two above choose the key).
QString decipherWithKey(const QString &text, const QString &keyText);

// Derives the session key from uni_key: the second of its six "_"-separated parts.
bool setSessionKey(const QString &uniKey);

// Lower-case hexadecimal MD5 of the text's UTF-8 bytes.
QString md5Hex(const QString &text);
