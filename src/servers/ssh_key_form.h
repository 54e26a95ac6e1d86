#pragma once

#include "servers/field_refusal.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The rules of the key-pair dialog ("添加密钥对" / "编辑密钥对") apart from its widgets.
namespace SshKeyForm {

enum class Mode { Import, Make }; // "导入密钥对" / "生成密钥对"; an existing pair is always Make

// A new pair: name, private_key and public_key empty.
QJsonObject newForm();
// Import for a new pair (no id above 0), Make for an existing one.
Mode initialMode(const QJsonObject &form);
// "提交": an empty name "请输入密钥对名称"; in Import mode an empty key "请输入RSA私钥".
QList<FieldRefusal> check(const QString &name, const QString &privateKey, Mode mode);
// The private key as the dialog shows and copies it: deciphered with the session key, or as
// it came when it does not decipher.
QString shownPrivateKey(const QJsonObject &pair);
// The form after a successful rsa.make: the reply's private_key and public_key written in.
QJsonObject withGeneratedKeys(QJsonObject form, const QString &privateKey, const QString &publicKey);

} // namespace SshKeyForm
