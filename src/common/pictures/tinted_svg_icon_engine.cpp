/*
 * Renders SVG bytes held in memory into square pixmaps for QIcon. paint() turns the target
 * rectangle into device pixels and calls pixmap(), which returns a cached result or renders one
 * with the opacity applied and then lets the application style adapt it to the mode. The icon
 * state does not affect the drawing.
 */
#include "common/pictures/tinted_svg_icon_engine.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <algorithm>

TintedSvgIconEngine::TintedSvgIconEngine(QByteArray svg, qreal opacity) : m_svg(std::move(svg)), m_opacity(opacity)
{
}

QSize TintedSvgIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    // The icons are square: the largest square inside the size asked for.
    const int side = std::min(size.width(), size.height());
    return {side, side};
}

QPixmap TintedSvgIconEngine::pixmap(const QSize &requested, QIcon::Mode mode, QIcon::State state)
{
    const QSize size = actualSize(requested, mode, state);
    if (size.isEmpty() || m_svg.isEmpty())
        return {};
    // Mode fills the low bits, height starts at bit 8 and width at bit 40, so different sizes and
    // modes get different keys. The state is left out because both states look the same.
    const quint64 cacheKey = (quint64(size.width()) << 40) | (quint64(size.height()) << 8) | quint64(mode);
    if (const auto it = m_pixmaps.constFind(cacheKey); it != m_pixmaps.constEnd())
        return *it;

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is copied.
        QPainter painter(&image);
        painter.setOpacity(m_opacity);
        QSvgRenderer renderer(m_svg);
        renderer.render(&painter);
    }
    // A copy, so that the painter's engine and buffers, which stay with the image it drew on,
    // are not kept with the icon.
    QPixmap result = QPixmap::fromImage(image.copy());
    // The style derives the other modes, such as disabled, from the normal pixmap.
    if (mode != QIcon::Normal) {
        QStyleOption option;
        option.palette = QApplication::palette();
        result = QApplication::style()->generatedIconPixmap(mode, result, &option);
    }
    m_pixmaps.insert(cacheKey, result);
    return result;
}

void TintedSvgIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1;
    // At a ratio of 2, a 16x16 rectangle asks for 32x32 pixels, which then cover the same 16x16
    // area sharply.
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
}

QIconEngine *TintedSvgIconEngine::clone() const
{
    // The clone gets the SVG and opacity but renders its own pixmaps.
    return new TintedSvgIconEngine(m_svg, m_opacity);
}

QString TintedSvgIconEngine::key() const
{
    return QStringLiteral("TintedSvgIconEngine");
}

bool TintedSvgIconEngine::isNull()
{
    return m_svg.isEmpty();
}
