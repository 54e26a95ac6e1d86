/*
 * Paints a round logo that starts as the built-in drawing and is replaced at most once by the
 * picture from a web address. The constructor asks for the picture straight away and listens for
 * loads just when it is not there yet. Press and release together form a click, with m_pressed
 * linking the two and darkening the logo meanwhile.
 */
#include "frame/menu_logo.h"

#include "frame/frame_icons.h"
#include "frame/side_menu_actions.h"
#include "common/pictures/remote_pictures.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

MenuLogo::MenuLogo(const QString &logoUrl, bool opensSite, QWidget *parent)
    : QWidget(parent), m_opensSite(opensSite)
{
    setObjectName(QStringLiteral("menuLogo"));
    setFixedSize(size, size);
    if (m_opensSite)
        setCursor(Qt::PointingHandCursor);
    // Set before the address is checked, so the early return still leaves something to paint.
    m_picture = builtInLogo(size);
    m_address = logoUrl.trimmed();
    if (!RemotePictures::isWebAddress(m_address))
        return;
    if (!showPicture())
        connect(&RemotePictures::instance(), &RemotePictures::pictureLoaded, this, &MenuLogo::pictureLoaded);
}

void MenuLogo::pictureLoaded(const QString &address)
{
    // The signal names the address that loaded, so other pictures are passed over. The connection
    // ends once the picture is shown; a null image leaves it in place.
    if (address == m_address && showPicture())
        disconnect(&RemotePictures::instance(), &RemotePictures::pictureLoaded, this, &MenuLogo::pictureLoaded);
}

bool MenuLogo::showPicture()
{
    const qreal ratio = devicePixelRatioF();
    // The box is in device pixels: at a ratio of 1.5, 44 becomes 66. Setting the ratio on the
    // pixmap below makes it measure 44 again when painted.
    const QSize box = QSize(size, size) * ratio;
    const QImage image = RemotePictures::instance().picture(m_address, box);
    if (image.isNull())
        return false;
    // A logo smaller than its frame is kept whole by the pictures: it is brought up to the frame here.
    QPixmap pixmap = QPixmap::fromImage(
        image.size() == box ? image : image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_picture = pixmap;
    m_builtIn = false;
    update();
    return true;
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
    // Clipping starts after the white disc is drawn, so the disc shows through transparent parts
    // and both picture and shade stay round.
    painter.setClipPath(circle);
    const QSizeF shown = m_picture.deviceIndependentSize();
    // Scaling by expanding can leave one side too long. At ratio 1 a 20 by 10 picture becomes 88
    // by 44, so x is -22 and the clip trims both ends equally.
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
    // A release outside the logo cancels the click.
    if (rect().contains(event->position().toPoint()))
        SideMenuActions::openSiteUrl();
}
