#include "common/pictures/remote_pictures.h"

#include "base/app_globals.h"
#include "base/open_replies.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {
// What the scaled pictures may hold at most; the least recently shown go first.
constexpr qsizetype kPicturesKiB = 48 * 1024;
// What the files as fetched may hold at most, for the boxes that grow or come back.
constexpr qsizetype kFilesKiB = 16 * 1024;

qsizetype costKiB(qsizetype bytes)
{
    return std::max<qsizetype>(1, bytes / 1024);
}

bool fitsInside(const QSize &picture, const QSize &box)
{
    return picture.width() <= box.width() && picture.height() <= box.height();
}

// The picture brought to the box: exactly the box's pixels (scaled, and for Cover cut evenly).
QImage fitted(const QImage &source, const QSize &box, RemotePictures::Fit fit)
{
    if (fit == RemotePictures::Fit::Stretch)
        return source.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect cover = RemotePictures::coverRect(source.size(), box);
    const QImage scaled = source.scaled(cover.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.copy(QRect(-cover.topLeft(), box));
}
} // namespace

RemotePictures::RemotePictures(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_pictures(kPicturesKiB), m_files(kFilesKiB)
{
    cancelOpenRepliesAtExit(m_network, this);
}

RemotePictures &RemotePictures::instance()
{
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
    if (path.isEmpty())
        return {};
    return globals().backendBaseUrl + path;
}

QRect RemotePictures::coverRect(const QSize &picture, const QSize &box)
{
    const QSize scaled = picture.scaled(box, Qt::KeepAspectRatioByExpanding);
    return {QPoint((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2), scaled};
}

bool RemotePictures::isScaledDown(const QImage &picture, const QSize &box)
{
    return !picture.isNull() && picture.size() == box;
}

QImage RemotePictures::picture(const QString &address, const QSize &box, Fit fit)
{
    if (!isWebAddress(address) || m_failed.contains(address))
        return {};
    if (box.isEmpty()) {
        if (!m_loading.contains(address) && !m_loaded.contains(address))
            fetch(address);
        return {};
    }
    const Key key{address, box, fit};
    if (const QImage *found = m_pictures.object(key))
        return *found;
    const Key wholeKey{address, QSize(), Fit::Cover};
    if (const QImage *whole = m_pictures.object(wholeKey); whole && fitsInside(whole->size(), box))
        return *whole;

    const QImage source = decoded(address);
    if (source.isNull()) {
        // Asked for before and since let go: fetched again, for this box.
        if (!m_loading.contains(address))
            fetch(address);
        return {};
    }
    // A picture that fits inside its box costs less kept whole than scaled up.
    if (fitsInside(source.size(), box)) {
        m_pictures.insert(wholeKey, new QImage(source), costKiB(source.sizeInBytes()));
        return source;
    }
    const QImage scaled = fitted(source, box, fit);
    m_pictures.insert(key, new QImage(scaled), costKiB(scaled.sizeInBytes()));
    return scaled;
}

void RemotePictures::dropUnshown()
{
    const QList<Key> keys = m_pictures.keys();
    for (const Key &key : keys) {
        // Held by the cache alone: no box shows it.
        if (const QImage *picture = m_pictures.object(key); picture && picture->isDetached())
            m_pictures.remove(key);
    }
}

qsizetype RemotePictures::heldKiB() const
{
    return m_pictures.totalCost() + m_files.totalCost() + (m_decoded.isNull() ? 0 : costKiB(m_decoded.sizeInBytes()));
}

QImage RemotePictures::decoded(const QString &address)
{
    if (address == m_decodedAddress)
        return m_decoded;
    // A picture kept whole is the picture at its full size.
    if (const QImage *whole = m_pictures.object(Key{address, QSize(), Fit::Cover}))
        return *whole;
    const QByteArray *file = m_files.object(address);
    if (!file)
        return {};
    QImage image;
    if (!image.loadFromData(*file)) {
        m_files.remove(address);
        return {};
    }
    keepDecoded(address, image);
    return image;
}

void RemotePictures::keepDecoded(const QString &address, const QImage &image)
{
    // Kept only until the event loop runs on: the boxes asking now share one decoding.
    if (m_decodedAddress.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            m_decodedAddress.clear();
            m_decoded = QImage();
        });
    }
    m_decodedAddress = address;
    m_decoded = image;
}

void RemotePictures::fetch(const QString &address)
{
    m_loading.insert(address);
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_network->get(request);
    // A picture bigger than the limit is given up as soon as that shows, not read to its end.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] { finish(reply, address); });
}

void RemotePictures::finish(QNetworkReply *reply, const QString &address)
{
    reply->deleteLater();
    m_loading.remove(address);
    QByteArray file;
    QImage image;
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= maxBytes) {
        file = reply->readAll();
        image.loadFromData(file);
    }
    if (image.isNull()) {
        m_failed.insert(address);
        return;
    }
    // The copies of an earlier fetch of this address stay: they are still right for their boxes.
    m_loaded.insert(address);
    m_files.insert(address, new QByteArray(file), costKiB(file.size()));
    keepDecoded(address, image);
    Q_EMIT pictureLoaded(address);
}
