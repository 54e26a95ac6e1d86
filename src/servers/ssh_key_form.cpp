/*
 * Supplies the key pair dialog with its starting map, mode, checks and key texts, without keeping
 * state. The mode from initialMode goes into check, where it decides whether a private key is
 * required.
 */
#include "servers/ssh_key_form.h"

#include "base/json_read.h"
#include "base/local_cipher.h"

namespace SshKeyForm {

QJsonObject newForm()
{
    return QJsonObject{{QStringLiteral("name"), QString()},
                       {QStringLiteral("private_key"), QString()},
                       {QStringLiteral("public_key"), QString()}};
}

Mode initialMode(const QJsonObject &form)
{
    // A map from newForm has no id, reads as 0 and starts in Import; an id of 3 starts in Make.
    return JsonRead::integer(form.value(QStringLiteral("id")), 0) > 0 ? Mode::Make : Mode::Import;
}

QList<FieldRefusal> check(const QString &name, const QString &privateKey, Mode mode)
{
    QList<FieldRefusal> refusals;
    if (name.isEmpty())
        refusals.append({QStringLiteral("name"), QStringLiteral("请输入密钥对名称")});
    if (mode == Mode::Import && privateKey.isEmpty())
        refusals.append({QStringLiteral("private_key"), QStringLiteral("请输入RSA私钥")});
    return refusals;
}

QString shownPrivateKey(const QJsonObject &pair)
{
    // Only the returned text is deciphered; the pair keeps its stored one.
    return localCipher(JsonRead::text(pair.value(QStringLiteral("private_key"))), true);
}

QJsonObject withGeneratedKeys(QJsonObject form, const QString &privateKey, const QString &publicKey)
{
    // Both keys are replaced together, so the form never mixes halves of two pairs.
    form.insert(QStringLiteral("private_key"), privateKey);
    form.insert(QStringLiteral("public_key"), publicKey);
    return form;
}

} // namespace SshKeyForm
