#pragma once

#include <QJsonObject>
#include <QString>

// How the install screen treats the SitePackage it is opened with, and the settings keys of the
// choice it remembers per package.
namespace InstallPackage {

inline const QString hintShownKey = QStringLiteral("toast_install_web_button");

// name "AI智能建站": the screen collects rows for AI building.
bool isAi(const QJsonObject &package);
// base "Rand": each row carries its own package in app_pack.
bool isRandom(const QJsonObject &package);
// Carries is_basic: installed with the path it comes with.
bool isBasic(const QJsonObject &package);
// Local and online packages: their path is looked up when the screen opens.
bool needsPathLookup(const QJsonObject &package);

// The first 8 characters of the MD5 of the package map's JSON text (Qt writes its keys sorted).
QString cacheKey(const QJsonObject &package);
QString selectHostKey(const QString &cacheKey);
QString webListKey(const QString &cacheKey);
// Forgets the remembered choice after a successful install.
void forgetChoice(const QString &cacheKey);

} // namespace InstallPackage
