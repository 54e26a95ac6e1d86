/*
 * Draws a website's picture and badge from two levels of cache: the loaded images, and the
 * finished box in m_painted. setAddresses() drops an image whose address changed, and
 * takePictures() asks RemotePictures for those missing; a null answer is followed by another try
 * when pictureLoaded arrives. When an image changes, pictureChanged() clears m_painted, and the
 * next paintEvent() composes the box again through paintBox().
 */
#include "sites/ui/website_picture.h"

#include "common/pictures/remote_pictures.h"
#include "common/style/style.h"

#include "build_config.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
QString badgeHost()
{
    // The environment is read once, on first use. A variable that is set but empty still replaces
    // the built-in host, and badgeAddress() then answers with no address.
    static const QString host = qEnvironmentVariableIsSet("BRIVELLO_BADGE_HOST")
                                    ? qEnvironmentVariable("BRIVELLO_BADGE_HOST")
                                    : QString::fromUtf8(BuildConfig::badgeHost);
    return host;
}
} // namespace

WebsitePicture::WebsitePicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("websitePicture"));
    setFixedSize(boxWidth, boxHeight);
    connect(&RemotePictures::instance(), &RemotePictures::pictureLoaded, this, &WebsitePicture::pictureLoaded);
}

QString WebsitePicture::badgeAddress(const QString &badgePath)
{
    const QString host = badgeHost();
    // Host and path are joined as they are, with no separator added: host h and path /a.png give
    // h/a.png.
    return badgePath.isEmpty() || host.isEmpty() ? QString() : host + badgePath;
}

void WebsitePicture::setAddresses(const QString &image, const QString &badgeAddress)
{
    if (image != m_image) {
        m_image = image;
        // The old image goes before the new one has arrived, so a reused card does not show the
        // previous website's picture.
        m_picture = QImage();
        pictureChanged();
    }
    if (badgeAddress != m_badge) {
        m_badge = badgeAddress;
        m_badgePicture = QImage();
        pictureChanged();
    }
    takePictures();
}

bool WebsitePicture::takePictures()
{
    RemotePictures &pictures = RemotePictures::instance();
    const qreal ratio = devicePixelRatioF();
    if (ratio != m_ratio) {
        m_ratio = ratio;
        m_picture = QImage();
        m_badgePicture = QImage();
    }
    bool changed = false;
    if (m_picture.isNull() && !m_image.isEmpty()) {
        m_picture = pictures.picture(m_image, size() * ratio);
        changed = !m_picture.isNull();
    }
    if (m_badgePicture.isNull() && !m_badge.isEmpty()) {
        m_badgePicture =
            pictures.picture(m_badge, QSize(badgeSize, badgeSize) * ratio, RemotePictures::Fit::Stretch);
        changed = changed || !m_badgePicture.isNull();
    }
    if (changed)
        pictureChanged();
    return changed;
}

void WebsitePicture::pictureLoaded(const QString &address)
{
    if (address == m_image || address == m_badge)
        takePictures();
}

void WebsitePicture::pictureChanged()
{
    m_painted = QPixmap();
    update();
}

void WebsitePicture::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (ratio != m_ratio)
        takePictures();
    if (m_painted.isNull() || m_painted.devicePixelRatio() != ratio) {
        // The pixmap is as large as the box in device pixels, while paintBox() keeps drawing in
        // the widget's coordinates: at ratio 2 it has 160 by 120 pixels for 80 by 60 units. It is
        // filled first because a new pixmap has undefined content, and the rounded corners must
        // stay transparent.
        m_painted = QPixmap(size() * ratio);
        m_painted.setDevicePixelRatio(ratio);
        m_painted.fill(Qt::transparent);
        QPainter boxPainter(&m_painted);
        paintBox(boxPainter);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_painted);
}

void WebsitePicture::changeEvent(QEvent *event)
{
    // The placeholder text is drawn into m_painted with the widget's font, so a new font or style
    // needs a new pixmap.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        pictureChanged();
    QWidget::changeEvent(event);
}

void WebsitePicture::paintBox(QPainter &painter) const
{
    painter.setFont(font());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    painter.fillRect(rect(), QColor(0xF5, 0xF5, 0xF5));
    if (!m_picture.isNull()) {
        painter.drawImage(RemotePictures::coverRect(m_picture.size(), size()), m_picture);
    } else {
        painter.setPen(Style::grey);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("(>_<)"));
    }
    if (!m_badgePicture.isNull()) {
        // The badge keeps 2 units from the right and lower edges: in the 80 by 60 box it starts at
        // x = 80 - 18 - 2 = 60 and y = 60 - 18 - 2 = 40.
        const QRect badgeRect(width() - badgeSize - 2, height() - badgeSize - 2, badgeSize, badgeSize);
        painter.drawImage(badgeRect, m_badgePicture);
    }
}
