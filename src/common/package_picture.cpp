/*
 * Takes a picture once and paints it to fill a rounded rectangle, with a grey text placeholder as
 * long as it has none. The constructor loads a resource directly, or asks the shared
 * RemotePictures for a web picture. When that has nothing yet, the widget waits for pictureLoaded,
 * and the handler stores the pixmap and repaints.
 */
#include "common/package_picture.h"

#include "common/remote_pictures.h"
#include "common/style.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The path of one of the client's own pictures ("qrc:/x" or ":/x"), else an empty text.
QString resourcePath(const QString &address)
{
    if (address.startsWith(QStringLiteral(":/")))
        return address;
    // Dropping three characters keeps the colon: "qrc:/a.png" becomes ":/a.png", the form QPixmap
    // can load.
    if (address.startsWith(QStringLiteral("qrc:/")))
        return address.mid(3);
    return {};
}
} // namespace

PackagePicture::PackagePicture(const QString &address, QWidget *parent) : QWidget(parent), m_address(address)
{
    setObjectName(QStringLiteral("packagePicture"));
    setMinimumSize(40, 30);
    if (const QString path = resourcePath(address); !path.isEmpty()) {
        m_pixmap.load(path);
        return;
    }
    RemotePictures &pictures = RemotePictures::instance();
    const QImage image = pictures.picture(address);
    if (!image.isNull())
        m_pixmap = QPixmap::fromImage(image);
    else if (RemotePictures::isWebAddress(address))
        connect(&pictures, &RemotePictures::pictureLoaded, this, &PackagePicture::pictureLoaded);
}

void PackagePicture::pictureLoaded(const QString &address, const QImage &image)
{
    // The signal is shared by the widgets of all addresses, so other pictures' arrivals are passed
    // over.
    if (address != m_address)
        return;
    m_pixmap = QPixmap::fromImage(image);
    // The pixmap is taken once, so later signals have nothing to give this widget.
    disconnect(&RemotePictures::instance(), &RemotePictures::pictureLoaded, this, &PackagePicture::pictureLoaded);
    update();
}

void PackagePicture::setRadius(qreal radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    update();
}

void PackagePicture::setPlaceholderSize(int pixels)
{
    if (m_placeholderSize == pixels)
        return;
    m_placeholderSize = pixels;
    update();
}

int PackagePicture::placeholderSize() const
{
    // A height of 120 gives 20 pixels; below 84 the minimum of 14 applies.
    return m_placeholderSize > 0 ? m_placeholderSize : std::max(14, height() / 6);
}

void PackagePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    if (m_pixmap.isNull()) {
        painter.fillRect(rect(), QColor(0xF5, 0xF5, 0xF5));
        QFont font = painter.font();
        font.setPixelSize(placeholderSize());
        painter.setFont(font);
        painter.setPen(Style::grey);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("(>_<)"));
        return;
    }
    const QSize scaled = m_pixmap.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // The offsets are zero or negative: a 200x100 picture in a 100x100 widget keeps its size and
    // starts at x = -50, so the clip cuts 50 pixels from each side.
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawPixmap(target, m_pixmap);
}
