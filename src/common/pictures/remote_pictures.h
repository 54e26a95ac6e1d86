#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The pictures shown from http(s) addresses (website shots, package pictures, banners, the menu
// logo). They come over a network link of their own, so that a page of pictures never queues the
// screens' requests to the back-end. Each address is fetched once at a time; one that failed (an
// error, no picture, more than maxBytes, no answer within timeoutMs) is not asked for again in
// this run. Other kinds of address are never fetched.
//
// What is kept is what the boxes show: each picture scaled to the box (in device pixels) that asked
// for it, keyed by address and box, so that every card of one address and size shares one copy.
// A picture smaller than its box is kept whole and scaled when painted. The decoded picture at
// its full size lives only until the event loop runs on, long enough for the boxes waiting for it
// to take their sizes; the file as fetched is kept within a smaller bound, so that a box that
// grows gets a sharper copy without a second download. When that file has gone too, the address
// is fetched again and pictureLoaded follows once more.
//
// Fetches are plain replies with handlers, never suspended coroutines; the ones still open when
// the application ends are cancelled (cancelOpenRepliesAtExit), so that nothing is left behind.
class RemotePictures final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemotePictures)

public:
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;
    static constexpr int timeoutMs = 10000;

    // How a picture is brought to its box.
    enum class Fit {
        Cover,   // keeps its proportions, fills the box and is cut evenly on the longer side
        Stretch, // takes the box's proportions
    };

    static RemotePictures &instance();
    static bool isWebAddress(const QString &address);
    // The address of a picture path the back-end returned: its base address directly followed
    // by the path; the empty text for an empty path.
    static QString backendAddress(const QString &path);
    // Where a picture of the given size is drawn so that it covers a box of the given size,
    // centred (the parts outside the box are cut by the painter).
    static QRect coverRect(const QSize &picture, const QSize &box);

    // The picture at the address brought to a box of the given device pixels, once it has
    // loaded; until then a null image, and the fetch of an http(s) address that is neither
    // loading nor failed starts (pictureLoaded follows). An empty box (a box not laid out yet)
    // only starts the fetch of an address never loaded.
    QImage picture(const QString &address, const QSize &box, Fit fit = Fit::Cover);
    // Whether a picture from picture() was scaled down to its box, so that a bigger box would get
    // a sharper one (one kept whole has nothing sharper to give).
    static bool isScaledDown(const QImage &picture, const QSize &box);

    // Lets go of the scaled copies no box holds (the boxes of a closed screen): the files kept
    // make them again without a fetch when such boxes come back.
    void dropUnshown();

    // What the pictures hold now, in KiB: the scaled copies, the files as fetched, and a decoded
    // picture at its full size while one is in hand.
    qsizetype heldKiB() const;

Q_SIGNALS:
    // The picture at the address can be had now: the boxes showing it ask for their size.
    void pictureLoaded(const QString &address);

private:
    struct Key
    {
        QString address;
        QSize box; // empty: the picture kept whole
        Fit fit = Fit::Cover;
        bool operator==(const Key &other) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.address, key.box.width(), key.box.height(), int(key.fit));
    }

    explicit RemotePictures(QObject *parent);
    void fetch(const QString &address);
    void finish(QNetworkReply *reply, const QString &address);
    // The picture at its full size, decoded from the file kept; null when the file has gone.
    QImage decoded(const QString &address);
    void keepDecoded(const QString &address, const QImage &image);

    QNetworkAccessManager *m_network;
    QCache<Key, QImage> m_pictures; // cost in KiB
    QCache<QString, QByteArray> m_files; // cost in KiB
    QString m_decodedAddress;
    QImage m_decoded;
    QSet<QString> m_loading;
    QSet<QString> m_loaded; // loaded at least once in this run
    QSet<QString> m_failed;
};
