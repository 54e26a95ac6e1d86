#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The pictures shown from http(s) addresses (website shots, package pictures, banners, the menu
// logo). They come over a network link of their own, so that a page of pictures never queues the
// screens' requests to the back-end. Each address is fetched once at a time and kept for the run
// within a bound; one that failed (an error, no picture, more than maxBytes, no answer within
// timeoutMs) is not asked for again in this run. Other kinds of address are never fetched.
// Fetches are plain replies with handlers, never suspended coroutines; the ones still open when
// the application ends are cancelled (cancelOpenRepliesAtExit), so that nothing is left behind.
class RemotePictures final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemotePictures)

public:
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;
    static constexpr int timeoutMs = 10000;

    static RemotePictures &instance();
    static bool isWebAddress(const QString &address);
    // The address of a picture path the back-end returned: its base address directly followed
    // by the path; the empty text for an empty path.
    static QString backendAddress(const QString &path);

    // The picture at the address once it has loaded; until then a null image, and the fetch of
    // an http(s) address that is neither loading nor failed starts. pictureLoaded follows.
    QImage picture(const QString &address);

Q_SIGNALS:
    void pictureLoaded(const QString &address, const QImage &image);

private:
    explicit RemotePictures(QObject *parent);
    void fetch(const QString &address);
    void finish(QNetworkReply *reply, const QString &address);

    QNetworkAccessManager *m_network;
    QCache<QString, QImage> m_pictures; // cost in KiB
    QSet<QString> m_loading;
    QSet<QString> m_failed;
};
