/*
 * Sorts a package map into kinds by single keys and derives the settings keys under which its
 * choice is remembered. cacheKey() gives the prefix, selectHostKey() and webListKey() add their
 * endings, and forgetChoice() removes both entries.
 */
#include "building/install_package.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/local_cipher.h"
#include "base/settings_store.h"

#include <QJsonDocument>

namespace InstallPackage {

bool isAi(const QJsonObject &package)
{
    return JsonRead::text(package.value(QStringLiteral("name"))) == u"AI智能建站";
}

bool isRandom(const QJsonObject &package)
{
    return JsonRead::text(package.value(QStringLiteral("base"))) == u"Rand";
}

bool isBasic(const QJsonObject &package)
{
    // Only the presence of the key counts: is_basic with the value false still makes the package
    // basic.
    return package.contains(QStringLiteral("is_basic"));
}

bool needsPathLookup(const QJsonObject &package)
{
    return !isRandom(package) && !isBasic(package);
}

QString cacheKey(const QJsonObject &package)
{
    // The whole map goes into the hash, so a package with one changed value gets another key and
    // does not find the earlier choice.
    return md5Hex(QString::fromUtf8(QJsonDocument(package).toJson(QJsonDocument::Compact))).left(8);
}

QString selectHostKey(const QString &cacheKey)
{
    return cacheKey + QStringLiteral("_select_host");
}

QString webListKey(const QString &cacheKey)
{
    return cacheKey + QStringLiteral("_web_list");
}

void forgetChoice(const QString &cacheKey)
{
    // Without a settings store there is nothing to forget. The two writes are queued and not
    // awaited.
    if (SettingsStore *store = globals().settings) {
        store->remove(selectHostKey(cacheKey));
        store->remove(webListKey(cacheKey));
    }
}

} // namespace InstallPackage
