/*
 * Shows a picture that can change its address and its size. setAddress() drops the old state, then
 * loads a resource at once or starts listening and calls refresh(), the one place that asks
 * RemotePictures for a copy fitting the box. Showing, or resizing without a picture, only marks
 * the size as pending, and the next paint settles it. Growth with a picture held goes through a
 * short timer instead.
 */
#include "common/pictures/package_picture.h"

#include "common/pictures/remote_pictures.h"
#include "common/style/style.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
// The path of one of the client's own pictures ("qrc:/x" or ":/x"), else an empty text.
QString resourcePath(const QString &address)
{
    if (address.startsWith(QStringLiteral(":/")))
        return address;
    if (address.startsWith(QStringLiteral("qrc:/")))
        return address.mid(3);
    return {};
}

constexpr int kGrowthSettleMs = 150;
} // namespace

PackagePicture::PackagePicture(const QString &address, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("packagePicture"));
    setMinimumSize(40, 30);
    setAddress(address);
}

void PackagePicture::setAddress(const QString &address)
{
    // The same address is passed over only while its picture is held or awaited; otherwise setting
    // it again makes a new attempt.
    if (address == m_address && (!m_image.isNull() || m_listening))
        return;
    m_address = address;
    m_image = QImage();
    m_box = QSize();
    // Disconnecting before the new request keeps the old address's signals from reaching this
    // widget; a web address connects again below.
    listen(false);
    if (m_growth)
        m_growth->stop();
    update();
    if (const QString path = resourcePath(address); !path.isEmpty()) {
        m_image.load(path);
        return;
    }
    if (!RemotePictures::isWebAddress(address))
        return;
    listen(true);
    refresh();
}

void PackagePicture::listen(bool on)
{
    if (!on) {
        disconnect(m_listening);
        m_listening = {};
    } else if (!m_listening) {
        m_listening = connect(&RemotePictures::instance(), &RemotePictures::pictureLoaded, this,
                              &PackagePicture::pictureLoaded);
    }
}

bool PackagePicture::refresh()
{
    m_sizePending = false;
    // A resource picture has no copy by size, so resizing never replaces it.
    if (!RemotePictures::isWebAddress(m_address))
        return false;
    // Until it is shown the box has no size of its own: only the fetch starts.
    const QSize box = isVisible() ? size() * devicePixelRatioF() : QSize();
    if (!m_image.isNull()) {
        const bool grown = box.width() > m_box.width() || box.height() > m_box.height();
        // A copy whose size differs from m_box was kept whole and has no more detail to give. With
        // a 100x80 copy for a 100x80 box, growing to 150x80 asks again, while shrinking keeps the
        // copy.
        if (!grown || !RemotePictures::isScaledDown(m_image, m_box)) {
            listen(false);
            return false;
        }
    }
    const QImage image = RemotePictures::instance().picture(m_address, box);
    if (image.isNull()) {
        // Loading, or fetched again for a bigger box: the picture held stays until then.
        listen(true);
        return false;
    }
    m_image = image;
    m_box = box;
    listen(false);
    return true;
}

void PackagePicture::pictureLoaded(const QString &address)
{
    // While hidden the box is empty, so refresh() gets no image and keeps listening; the first
    // paint after showing takes the picture.
    if (address == m_address && refresh())
        update();
}

void PackagePicture::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Its layout may still move it: the size is taken when it is painted.
    m_sizePending = true;
}

void PackagePicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A hidden widget needs no mark here, since showEvent() sets it.
    if (!isVisible())
        return;
    if (m_image.isNull()) {
        m_sizePending = true;
        return;
    }
    if (!m_growth) {
        m_growth = new QTimer(this);
        m_growth->setSingleShot(true);
        m_growth->setInterval(kGrowthSettleMs);
        connect(m_growth, &QTimer::timeout, this, [this] {
            if (refresh())
                update();
        });
    }
    // Starting a running timer begins its 150 ms again, so a continuous drag asks once, after the
    // last resize.
    m_growth->start();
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
    return m_placeholderSize > 0 ? m_placeholderSize : std::max(14, height() / 6);
}

void PackagePicture::paintEvent(QPaintEvent *)
{
    // This runs before anything is drawn, so a picture obtained here appears in this same paint
    // and the result needs no further update().
    if (m_sizePending)
        refresh();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    if (m_image.isNull()) {
        painter.fillRect(rect(), QColor(0xF5, 0xF5, 0xF5));
        QFont font = painter.font();
        font.setPixelSize(placeholderSize());
        painter.setFont(font);
        painter.setPen(Style::grey);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("(>_<)"));
        return;
    }
    // The image is in device pixels but the target is in widget coordinates, so the drawing scales
    // between them on a high-density screen.
    painter.drawImage(RemotePictures::coverRect(m_image.size(), size()), m_image);
}
