/*
 * Shows a package's picture from a resource or the web, cropped to fill a rounded rectangle. The
 * constructor looks in the shared cache first, loads a qrc address at once and otherwise starts
 * fetch, which stores the picture and triggers a repaint. Until then, or if loading fails,
 * paintEvent draws a placeholder.
 */
#include "building/ui/package_picture.h"

#include "common/style.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

namespace {
constexpr int kFetchTimeoutMs = 10000;
constexpr qsizetype kCacheLimit = 300;

// Shared by all pictures and keyed by address. QPixmap belongs to the GUI thread, so the cache
// does too.
QHash<QString, QPixmap> &cache()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}

// Pictures go through a manager of their own: the back-end's link runs at most six requests per
// host at once, and a page of pictures must not queue the screen's requests behind them.
QNetworkAccessManager &pictureNetwork()
{
    // The application owns the manager; the QPointer turns null when the application deletes it,
    // so no dangling pointer remains.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QPixmap resourcePicture(const QUrl &url)
{
    QPixmap pixmap;
    // Turns a qrc URL into Qt's resource path: "qrc:/a/b.png" becomes ":/a/b.png".
    pixmap.load(u':' + url.path());
    return pixmap;
}
} // namespace

PackagePicture::PackagePicture(const QString &address, QWidget *parent) : QWidget(parent), m_address(address)
{
    setObjectName(QStringLiteral("packagePicture"));
    setMinimumSize(40, 30);
    if (const auto it = cache().constFind(address); it != cache().constEnd()) {
        m_pixmap = *it;
        return;
    }
    const QUrl url(address);
    if (url.scheme() == u"qrc") {
        m_pixmap = resourcePicture(url);
    } else if (url.scheme() == u"http" || url.scheme() == u"https") {
        fetch();
    }
}

QCoro::Task<> PackagePicture::fetch()
{
    QPointer self(this);
    QNetworkRequest request{QUrl(m_address)};
    request.setTransferTimeout(kFetchTimeoutMs);
    QNetworkReply *reply = pictureNetwork().get(request);
    co_await reply;
    const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    // Released before the check of self, or the reply would stay behind when the widget has gone.
    reply->deleteLater();
    if (!self)
        co_return;
    QPixmap pixmap;
    // Failures are not cached, so the next widget with this address tries again.
    if (bytes.isEmpty() || !pixmap.loadFromData(bytes))
        co_return;
    // The cache is emptied whole: with 300 entries, the next insert leaves just one. Widgets keep
    // their own pixmap and are not affected.
    if (cache().size() >= kCacheLimit)
        cache().clear();
    cache().insert(m_address, pixmap);
    m_pixmap = pixmap;
    update();
}

void PackagePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    if (m_pixmap.isNull()) {
        painter.fillRect(rect(), QColor(0xF5, 0xF5, 0xF5));
        QFont font = painter.font();
        font.setPixelSize(std::max(14, height() / 6));
        painter.setFont(font);
        painter.setPen(Style::grey);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("(>_<)"));
        return;
    }
    // Scales to cover the widget and centres the excess: a 400x200 picture in a 100x100 widget
    // becomes 200x100 at x = -50, losing 50 pixels on each side.
    const QSize scaled = m_pixmap.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawPixmap(target, m_pixmap);
}
