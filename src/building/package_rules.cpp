/*
 * Supplies the fixed maps of the two special packages and the checks for dropped files, versions,
 * developer addresses and preview sizes. Nothing here keeps state or sends a request. The checks
 * on form fields return a message when they refuse a value and nullopt when they accept it, and
 * they accept an empty field.
 */
#include "building/package_rules.h"

#include "base/json_read.h"

#include <QDir>
#include <QFileInfo>

namespace SitePackages {

QString aiLogoAddress()
{
    return QStringLiteral("qrc:/building/images/ai_build.svg");
}

QString randomLogoAddress()
{
    return QStringLiteral("qrc:/building/images/random_package.svg");
}

QJsonObject aiPackage()
{
    // This map has neither md5 nor base, so the name is what tells it from other packages.
    return QJsonObject{
        {QStringLiteral("name"), QString::fromUtf16(aiPackageName)},
        {QStringLiteral("is_basic"), true},
        {QStringLiteral("version"), QStringLiteral("25.10.15")},
        {QStringLiteral("desc"), QStringLiteral("通过自定义指令，利用AI自动搭建H5宣传站")},
        {QStringLiteral("image"), aiLogoAddress()},
    };
}

QJsonObject randomPackage(qint64 total, const QJsonArray &gids)
{
    return QJsonObject{
        {QStringLiteral("md5"), QString()},
        {QStringLiteral("name"), QStringLiteral("随机站包")},
        {QStringLiteral("base"), QString::fromUtf16(randomPackageBase)},
        {QStringLiteral("version"), QStringLiteral("25.07.09")},
        {QStringLiteral("desc"), QStringLiteral("将从站包分组里面随机抽取安装相应的主题站包")},
        {QStringLiteral("image"), randomLogoAddress()},
        {QStringLiteral("total"), total},
        {QStringLiteral("gids"), gids},
    };
}

QString versionBadge(const QJsonObject &package)
{
    const QString version = JsonRead::text(package.value(QStringLiteral("version")));
    return version.isEmpty() ? QString() : QStringLiteral("v") + version;
}

DropCheck checkDroppedPackage(const QList<QUrl> &urls)
{
    // The number of files is tested before their format, so two files of a wrong kind get the
    // message about the number.
    if (urls.size() >= 2)
        return {{}, QStringLiteral("每次最多只能导入一个站包")};
    const QString wrongFormat = QStringLiteral("站包格式错误");
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {{}, wrongFormat};
    const QFileInfo file(urls.first().toLocalFile());
    if (!file.fileName().contains(QStringLiteral(".vsx.gz")) || file.isDir())
        return {{}, wrongFormat};
    return {QDir::toNativeSeparators(file.absoluteFilePath()), {}};
}

QString defaultPackageVersion(const QDateTime &now)
{
    // The result is four dotted groups of digits, so the default passes versionRefusal.
    return now.toString(QStringLiteral("yy.MM.dd.HHmm"));
}

std::optional<QString> versionRefusal(const QString &version)
{
    if (version.isEmpty())
        return std::nullopt;
    const QString refusal = QStringLiteral("版本号格式不正确");
    const QStringList parts = version.split(u'.');
    // The split keeps empty parts, and an empty part is not a number, so "1." and "1..0" are
    // refused, as is "12", which has no dot.
    if (!version.contains(u'.') || parts.size() < 2)
        return refusal;
    for (const QString &part : parts) {
        bool ok = false;
        part.toDouble(&ok);
        if (!ok)
            return refusal;
    }
    return std::nullopt;
}

std::optional<QString> developerSiteRefusal(const QString &site)
{
    if (site.isEmpty())
        return std::nullopt;
    if (site.size() < 8 || !(site.startsWith(QStringLiteral("http://")) || site.startsWith(QStringLiteral("https://"))))
        return QStringLiteral("请输入正确的网站地址");
    return std::nullopt;
}

bool isPreviewSizeAccepted(qint64 width, qint64 height)
{
    // 640 by 480 gives 1920 on both sides and passes; 500 by 376 gives 1500 against 1504 and is
    // refused. An accepted width is therefore a multiple of 4.
    return width >= 400 && width <= 800 && 3 * width == 4 * height;
}

} // namespace SitePackages
