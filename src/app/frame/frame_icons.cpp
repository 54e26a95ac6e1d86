/*
 * Renders the frame's SVG icons from resources into pixmaps sharp at the screen's pixel ratio,
 * tinted or, for the logo, in their own colours.
 */
#include "app/frame/frame_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace {
QString iconPath(const QString &name)
{
    return QStringLiteral(":/frame/icons/") + name + QStringLiteral(".svg");
}

QPixmap render(const QString &path, int size, const QColor *tint)
{
    // At size 20 and ratio 2 the pixmap has 40 x 40 pixels. The ratio is set only after painting,
    // so the drawing below works in raw pixels.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    if (tint) {
        // SourceIn keeps the drawn shape's alpha and replaces its colour, so transparent parts
        // stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), *tint);
    }
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
} // namespace

QPixmap framePixmap(const QString &name, const QColor &color, int size)
{
    return render(iconPath(name), size, &color);
}

QIcon frameIcon(const QString &name, const QColor &color, int size)
{
    return QIcon(framePixmap(name, color, size));
}

QPixmap builtInLogo(int size)
{
    return render(iconPath(QStringLiteral("logo")), size, nullptr);
}
