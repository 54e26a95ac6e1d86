#include "frame/frame_icons.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {
QString iconPath(const QString &name)
{
    return QStringLiteral(":/frame/icons/") + name + QStringLiteral(".svg");
}

QPixmap render(const QString &path, int size, const QColor *tint)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Each drawing is made once and handed out again: a pixmap of its own for every button
    // would also fill Qt's pixmap cache with the button states drawn from it, entry by entry.
    static QHash<QString, QPixmap> drawn;
    const QString key = path + u'|' + QString::number(size) + u'|' + QString::number(ratio) + u'|' +
                        (tint ? tint->name(QColor::HexArgb) : QString());
    if (const auto it = drawn.constFind(key); it != drawn.constEnd())
        return *it;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    if (tint) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), *tint);
    }
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    drawn.insert(key, pixmap);
    return pixmap;
}
} // namespace

QPixmap framePixmap(const QString &name, const QColor &color, int size)
{
    return render(iconPath(name), size, &color);
}

QIcon frameIcon(const QString &name, const QColor &color, int size)
{
    // One icon per drawing, for the same reason as the drawings themselves.
    static QHash<qint64, QIcon> icons;
    const QPixmap pixmap = framePixmap(name, color, size);
    auto it = icons.find(pixmap.cacheKey());
    if (it == icons.end())
        it = icons.insert(pixmap.cacheKey(), QIcon(pixmap));
    return *it;
}

QPixmap builtInLogo(int size)
{
    return render(iconPath(QStringLiteral("logo")), size, nullptr);
}
