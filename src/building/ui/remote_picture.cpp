/*
 * Draws a picture that comes from a shared in-memory store, from the program's resources or from
 * the network. The constructor tries them in that order and starts fetch only for an address that
 * is neither stored nor a resource. A successful download is put in the store, so later widgets
 * with the same address show it at once.
 */
#include "building/ui/remote_picture.h"

#include "app/backend_link.h"
#include "common/style.h"

#include <QCoroNetworkReply>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QUrl>

namespace {
constexpr int kTimeoutMs = 10000;
constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

// One map for all widgets, keyed by the address text as given; entries stay until the program
// ends.
QHash<QString, QImage> &loaded()
{
    static QHash<QString, QImage> images;
    return images;
}
} // namespace

RemotePicture::RemotePicture(const QString &address, QWidget *parent) : QWidget(parent), m_address(address)
{
    setObjectName(QStringLiteral("remotePicture"));
    const auto found = loaded().constFind(address);
    if (found != loaded().constEnd()) {
        m_pixmap = QPixmap::fromImage(found.value());
    } else if (address.startsWith(QStringLiteral("qrc:/")) || address.startsWith(QStringLiteral(":/"))) {
        // The client's own pictures (the AI and random packages).
        const QString path = address.startsWith(u':') ? address : address.mid(3);
        // Cutting three characters turns "qrc:/a.png" into ":/a.png", the form QImage can open.
        m_pixmap = QPixmap::fromImage(QImage(path));
    } else {
        fetch();
    }
}

QCoro::Task<> RemotePicture::fetch()
{
    // The widget may be destroyed while the coroutine waits, so members are touched after co_await
    // only once this pointer has been checked.
    QPointer self(this);
    const QUrl url(m_address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        co_return;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = BackendLink::network().get(request);
    co_await reply;
    QImage image;
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= kMaxBytes)
        image.loadFromData(reply->readAll());
    reply->deleteLater();
    // A failed download is not stored, so the next widget with this address tries again.
    if (!self || image.isNull())
        co_return;
    loaded().insert(m_address, image);
    m_pixmap = QPixmap::fromImage(image);
    update();
}

void RemotePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_pixmap.isNull()) {
        painter.setPen(Style::grey);
        QFont font = painter.font();
        font.setPixelSize(18);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("(>_<)"));
        return;
    }
    // Fill the area, cut what stands out.
    const QSize scaled = m_pixmap.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // A 400 x 400 picture in a 200 x 150 area is scaled to 200 x 200 and placed at y = -25, losing
    // 25 pixels at the top and bottom.
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.setClipRect(rect());
    painter.drawPixmap(target, m_pixmap);
}
