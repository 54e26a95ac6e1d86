#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrl>

// Requests about Cloudflare accounts (CdnAccount records: id, base, name, api with account and
// key). Each sends through callBackend and returns the decoded reply; none shows anything.

// cdn.account.search with base empty (every provider). Reply: account_list.
QCoro::Task<BackendReply> searchCdnAccounts();
// cdn.account.save: id (0 creates the account), base, name, api as JSON text. Reply: account.
QCoro::Task<BackendReply> saveCdnAccount(QString base, QString name, QJsonObject api, qint64 id = 0);
// cdn.account.get: code 0 while the account exists, any other code when it is gone.
QCoro::Task<BackendReply> getCdnAccount(qint64 id);
// cdn.account.delete.
QCoro::Task<BackendReply> deleteCdnAccount(qint64 id);

namespace CdnAccounts {
// The provider name records made by this client carry.
inline const QString cloudflareBase = QStringLiteral("Cloudflare");
// A record never saved: id 0, base "Cloudflare", empty name, api with empty account and key.
QJsonObject newAccount();
// The provider dashboard's API-token page (opened through openInBrowser by the screens' link
// "没有API密钥？去获取", followed by the success toast "已在浏览器打开").
QUrl apiTokenPageUrl();
} // namespace CdnAccounts
