/*
 * Loads pictures from web addresses and keeps the decoded images in a cache of limited size.
 * picture() answers from the cache or starts fetch(), whose reply ends in finish(), which either
 * stores and announces the image or marks the address as failed. An address dropped from the cache
 * is in neither set, so the next request loads it again.
 */
#include "common/remote_pictures.h"

#include "base/app_globals.h"
#include "base/open_replies.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace {
// What decoded pictures may hold at most; the least recently shown go first.
constexpr qsizetype kCacheKiB = 48 * 1024;
} // namespace

RemotePictures::RemotePictures(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_pictures(kCacheKiB)
{
    cancelOpenRepliesAtExit(m_network);
}

RemotePictures &RemotePictures::instance()
{
    // The application owns the object; QPointer turns null when it is deleted, so a later call
    // makes a new one.
    static QPointer<RemotePictures> pictures;
    if (!pictures)
        pictures = new RemotePictures(QCoreApplication::instance());
    return *pictures;
}

bool RemotePictures::isWebAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString RemotePictures::backendAddress(const QString &path)
{
    // Without this check an empty path would yield the bare base address, which could then be
    // fetched as a picture.
    if (path.isEmpty())
        return {};
    return globals().backendBaseUrl + path;
}

QImage RemotePictures::picture(const QString &address)
{
    // The lookup also marks the entry as recently used, which delays its removal.
    if (const QImage *found = m_pictures.object(address))
        return *found;
    if (isWebAddress(address) && !m_loading.contains(address) && !m_failed.contains(address))
        fetch(address);
    return {};
}

void RemotePictures::fetch(const QString &address)
{
    m_loading.insert(address);
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_network->get(request);
    // A picture bigger than the limit is given up as soon as that shows, not read to its end.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 when the size is unknown, so the received count is checked too. abort()
        // leads to finished, so the address ends up in m_failed.
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] { finish(reply, address); });
}

void RemotePictures::finish(QNetworkReply *reply, const QString &address)
{
    reply->deleteLater();
    m_loading.remove(address);
    QImage image;
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= maxBytes)
        image.loadFromData(reply->readAll());
    if (image.isNull()) {
        m_failed.insert(address);
        return;
    }
    // A 1920x1080 image at 4 bytes a pixel costs 8100; one under 1 KiB still costs 1.
    const qsizetype kib = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    // The cache may delete the new object at once if it costs too much, so the signal carries the
    // local image.
    m_pictures.insert(address, new QImage(image), kib);
    Q_EMIT pictureLoaded(address, image);
}
