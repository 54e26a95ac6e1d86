#include "common/pictures/icons.h"

#include "common/pictures/tinted_svg_icon_engine.h"

#include <QFile>
#include <QHash>

QIcon commonIcon(const QString &name)
{
    // One icon per file for the whole run: the pixmaps Qt draws from an icon are cached under
    // that icon, so a new icon for every control would add cache entries with every screen.
    static QHash<QString, QIcon> icons;
    auto it = icons.find(name);
    if (it == icons.end())
        it = icons.insert(name, QIcon(QStringLiteral(":/common/icons/") + name + QStringLiteral(".svg")));
    return *it;
}

QIcon commonIcon(const QString &name, const QColor &color)
{
    return tintedSvgIcon(QStringLiteral(":/common/icons/") + name + QStringLiteral(".svg"), color);
}

QIcon tintedSvgIcon(const QString &resourcePath, const QColor &color)
{
    static QHash<QString, QIcon> cache;
    const QString key = resourcePath + u'|' + color.name(QColor::HexArgb);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    const QIcon icon(new TintedSvgIconEngine(std::move(svg), color.alphaF()));
    cache.insert(key, icon);
    return icon;
}
