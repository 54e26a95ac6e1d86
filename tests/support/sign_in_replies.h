#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Replies of the sign-in methods as the back-end writes them, for scripting the fake back-end:
// the real reply enciphered into data with the built-in key, as the client deciphers it.
namespace SignInReplies {

// {"code":0,"msg":"","data":<real reply enciphered>}.
QByteArray sealed(const QJsonObject &real);
// The same with data given as it is (for replies the client must refuse).
QByteArray withData(const QString &data);
// A uni_key carrying sessionKey as the second of parts "_"-separated parts, enciphered.
QString uniKey(const QString &sessionKey, int parts = 6);
// The built-in key of this build.
QString builtinKey();

} // namespace SignInReplies
