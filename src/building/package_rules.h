#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The rules of site packages (SitePackage maps) that the home screen, the package groups and the
// export dialog share, apart from any widget.
namespace SitePackages {

// The name that marks the AI package; the install screen switches to AI building on it.
inline constexpr char16_t aiPackageName[] = u"AI智能建站";
// The base that marks the random package.
inline constexpr char16_t randomPackageBase[] = u"Rand";

// The pictures of the AI and random tiles (resources of the client, shown by PackagePicture).
QString aiLogoAddress();
QString randomLogoAddress();

// {name "AI智能建站", is_basic true, version "25.10.15", desc, image}: what the AI tile opens
// the install screen with. The install screen keys its remembered choices on the whole map, so
// it never changes between calls.
QJsonObject aiPackage();
// {md5 "", name "随机站包", base "Rand", version "25.07.09", desc, image, total, gids}: the
// random package of the package groups screen; gids [0] stands for all local packages.
QJsonObject randomPackage(qint64 total, const QJsonArray &gids);

// "v" + version, or empty when the package has no version.
QString versionBadge(const QJsonObject &package);

// A file dropped on the home screen, checked before anything is sent: the local path to import
// (with the platform's separators), or the message of the error toast. Two or more files give
// "每次最多只能导入一个站包"; a name without ".vsx.gz", a folder or an address that is not a
// local file give "站包格式错误".
struct DropCheck
{
    QString path;
    QString refusal;
};
DropCheck checkDroppedPackage(const QList<QUrl> &urls);

// The export form's default version: the local date and time as yy.MM.dd.HHmm.
QString defaultPackageVersion(const QDateTime &now = QDateTime::currentDateTime());
// "版本号格式不正确" unless version is empty or dotted numbers ("1.0.0", "2.5").
std::optional<QString> versionRefusal(const QString &version);
// "请输入正确的网站地址" unless site is empty or an http(s) address of at least 8 characters.
std::optional<QString> developerSiteRefusal(const QString &site);
// A preview picture of the 4:3 shape from 400 to 800 pixels wide; the ratio is tested in whole
// numbers, so a height of 0 is simply refused.
bool isPreviewSizeAccepted(qint64 width, qint64 height);

} // namespace SitePackages
