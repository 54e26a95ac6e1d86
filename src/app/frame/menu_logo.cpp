/*
 * Shows a round logo that starts as the built-in picture and changes to the one at the given
 * address once it is loaded. Decoded images are kept in a table shared by all instances, so a
 * later logo with the same address skips the network. A load that fails leaves the built-in
 * picture in place.
 */
#include "app/frame/menu_logo.h"

#include "app/backend_link.h"
#include "app/frame/frame_icons.h"
#include "app/frame/side_menu_actions.h"

#include <QCoroNetworkReply>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

namespace {
// A logo bigger than this is not shown.
constexpr qint64 kMaxLogoBytes = 2 * 1024 * 1024;
constexpr int kLoadTimeoutMs = 10000;

// Loaded logos by address, so that the frames built later show them at once.
QHash<QString, QImage> &loadedLogos()
{
    static QHash<QString, QImage> logos;
    return logos;
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}
} // namespace

MenuLogo::MenuLogo(const QString &logoUrl, bool opensSite, QWidget *parent)
    : QWidget(parent), m_opensSite(opensSite)
{
    setObjectName(QStringLiteral("menuLogo"));
    setFixedSize(size, size);
    if (m_opensSite)
        setCursor(Qt::PointingHandCursor);
    m_picture = builtInLogo(size);
    // The trimmed text is both the address and the table key, so surrounding spaces do not cause a
    // second download.
    const QString url = logoUrl.trimmed();
    if (url.isEmpty())
        return;
    if (const auto found = loadedLogos().constFind(url); found != loadedLogos().constEnd())
        showPicture(found.value());
    else
        load(url);
}

// url is taken by value because the coroutine is still using it after the constructor has
// returned.
QCoro::Task<> MenuLogo::load(QString url)
{
    QPointer self(this);
    const QUrl address(url);
    if (!isWebAddress(address))
        co_return;
    QNetworkRequest request(address);
    request.setTransferTimeout(kLoadTimeoutMs);
    QNetworkReply *reply = BackendLink::network().get(request);
    co_await reply;
    QImage image;
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= kMaxLogoBytes)
        image.loadFromData(reply->readAll());
    // The caller must delete a finished reply; doing it before the early return covers failures
    // too.
    reply->deleteLater();
    if (image.isNull())
        co_return;
    // Stored even if this widget has gone, so the download still serves later ones. Failures are
    // not stored, and the next logo tries again.
    loadedLogos().insert(url, image);
    if (self)
        showPicture(image);
}

void MenuLogo::showPicture(const QImage &image)
{
    if (image.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    // Expanding fills the square and lets the longer side overflow. With size 40 and ratio 2, a
    // 200 x 100 image becomes 160 x 80 pixels, shown as 80 x 40; paintEvent() then starts it at x
    // = -20 and the circle cuts off both sides.
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_picture = pixmap;
    m_builtIn = false;
    update();
}

void MenuLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(circle);
    painter.setClipPath(circle);
    const QSizeF shown = m_picture.deviceIndependentSize();
    const QPointF corner((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    painter.drawPixmap(corner, m_picture);
    if (m_pressed)
        painter.fillRect(rect(), QColor(0, 0, 0, 40));
}

void MenuLogo::mousePressEvent(QMouseEvent *event)
{
    if (!m_opensSite || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    m_pressed = true;
    update();
}

void MenuLogo::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    m_pressed = false;
    update();
    // Releasing outside the logo cancels the click, but the pressed look has already been cleared.
    if (rect().contains(event->position().toPoint()))
        SideMenuActions::openSiteUrl();
}
