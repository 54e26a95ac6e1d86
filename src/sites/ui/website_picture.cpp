#include "sites/ui/website_picture.h"

#include "app/backend_link.h"
#include "common/style.h"

#include <QCoroNetworkReply>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QUrl>

namespace {
constexpr int kLoadTimeoutMs = 8000;
constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
const QString kBadgeHost = QStringLiteral("https://static.brivello.net");

QHash<QString, QImage> &loadedPictures()
{
    static QHash<QString, QImage> pictures;
    return pictures;
}

// Addresses being loaded or that failed: each is asked for once per run.
QSet<QString> &triedAddresses()
{
    static QSet<QString> tried;
    return tried;
}

} // namespace

QSet<WebsitePicture *> &WebsitePicture::livePictures()
{
    static QSet<WebsitePicture *> pictures;
    return pictures;
}

namespace {
bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}
} // namespace

WebsitePicture::WebsitePicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("websitePicture"));
    setFixedSize(boxWidth, boxHeight);
    livePictures().insert(this);
}

WebsitePicture::~WebsitePicture()
{
    livePictures().remove(this);
}

QString WebsitePicture::badgeAddress(const QString &badgePath)
{
    return badgePath.isEmpty() ? QString() : kBadgeHost + badgePath;
}

void WebsitePicture::setAddresses(const QString &image, const QString &badgeAddress)
{
    if (image != m_image) {
        m_image = image;
        m_picture = {};
        if (const auto found = loadedPictures().constFind(image); found != loadedPictures().constEnd())
            m_picture = QPixmap::fromImage(*found);
        else if (!image.isEmpty())
            load(image);
        update();
    }
    if (badgeAddress != m_badge) {
        m_badge = badgeAddress;
        m_badgePicture = {};
        if (const auto found = loadedPictures().constFind(badgeAddress); found != loadedPictures().constEnd())
            m_badgePicture = QPixmap::fromImage(*found);
        else if (!badgeAddress.isEmpty())
            load(badgeAddress);
        update();
    }
}

QCoro::Task<> WebsitePicture::load(QString address)
{
    const QUrl url(address);
    if (!isWebAddress(url) || triedAddresses().contains(address))
        co_return;
    triedAddresses().insert(address);
    QNetworkRequest request(url);
    request.setTransferTimeout(kLoadTimeoutMs);
    QNetworkReply *reply = BackendLink::network().get(request);
    co_await reply;
    QImage image;
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= kMaxPictureBytes)
        image.loadFromData(reply->readAll());
    reply->deleteLater();
    if (image.isNull())
        co_return;
    loadedPictures().insert(address, image);
    // Every box alive that shows the address takes the picture.
    const QPixmap pixmap = QPixmap::fromImage(image);
    for (WebsitePicture *picture : std::as_const(livePictures())) {
        if (picture->m_image == address)
            picture->m_picture = pixmap;
        if (picture->m_badge == address)
            picture->m_badgePicture = pixmap;
        if (picture->m_image == address || picture->m_badge == address)
            picture->update();
    }
}

void WebsitePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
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
