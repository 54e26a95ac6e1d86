#include "common/icons.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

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
    QSvgRenderer renderer(svg);
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 96}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setOpacity(color.alphaF());
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    cache.insert(key, icon);
    return icon;
}
