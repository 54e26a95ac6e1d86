#include "sites/ui/website_picture.h"

#include "common/remote_pictures.h"
#include "common/style.h"

#include "build_config.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
QString badgeHost()
{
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
    return badgePath.isEmpty() || host.isEmpty() ? QString() : host + badgePath;
}

void WebsitePicture::setAddresses(const QString &image, const QString &badgeAddress)
{
    RemotePictures &pictures = RemotePictures::instance();
    if (image != m_image) {
        m_image = image;
        m_picture = QPixmap::fromImage(pictures.picture(image));
        pictureChanged();
    }
    if (badgeAddress != m_badge) {
        m_badge = badgeAddress;
        m_badgePicture = QPixmap::fromImage(pictures.picture(badgeAddress));
        pictureChanged();
    }
}

void WebsitePicture::pictureLoaded(const QString &address, const QImage &image)
{
    if (address != m_image && address != m_badge)
        return;
    const QPixmap pixmap = QPixmap::fromImage(image);
    if (address == m_image)
        m_picture = pixmap;
    if (address == m_badge)
        m_badgePicture = pixmap;
    pictureChanged();
}

void WebsitePicture::pictureChanged()
{
    m_painted = QPixmap();
    update();
}

void WebsitePicture::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (m_painted.isNull() || m_painted.devicePixelRatio() != ratio) {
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
        const QPixmap scaled =
            m_picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    } else {
        painter.setPen(Style::grey);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("(>_<)"));
    }
    if (!m_badgePicture.isNull()) {
        const QRect badgeRect(width() - badgeSize - 2, height() - badgeSize - 2, badgeSize, badgeSize);
        painter.drawPixmap(badgeRect, m_badgePicture);
    }
}
