/*
 * Builds scripted sign-in replies and keys: sealed and uniKey encipher with the same built-in key,
 * and sealed passes its ciphertext to withData for the success envelope.
 */
#include "sign_in_replies.h"

#include "build_config.h"
#include "core/client_cipher.h"
#include "core/reply_json.h"

#include <QJsonDocument>
#include <QStringList>

namespace SignInReplies {

QString builtinKey()
{
    return QString::fromLatin1(BuildConfig::builtinCipherKey);
}

QByteArray sealed(const QJsonObject &real)
{
    const QString plain = QString::fromUtf8(QJsonDocument(real).toJson(QJsonDocument::Compact));
    return withData(ClientCipher::encipher(plain, builtinKey()));
}

QByteArray withData(const QString &data)
{
    return okReply({{QStringLiteral("data"), data}});
}

QString uniKey(const QString &sessionKey, int parts)
{
    // parts 6 gives a1_<sessionKey>_p2_p3_p4_p5; parts 1 is cut to a1 alone, without the session
    // key.
    QStringList list{QStringLiteral("a1"), sessionKey};
    while (list.size() < parts)
        list.append(QStringLiteral("p") + QString::number(list.size()));
    return ClientCipher::encipher(list.mid(0, parts).join(u'_'), builtinKey());
}

} // namespace SignInReplies
