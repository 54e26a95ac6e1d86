#pragma once

#include <QImage>
#include <QMetaObject>
#include <QString>
#include <QWidget>

class QTimer;

// A picture of a site package, a banner or a cover: an image at an http(s) address (see RemotePictures)
// or one of the client's own pictures ("qrc:/" or ":/" addresses), drawn to fill the area and
// cut at its rounded edges. Without an address, or while the picture cannot be had, it shows the
// grey placeholder "(>_<)". Any other kind of address is never fetched.
// A picture from an address is held at the size of the box (in device pixels) once the box is
// shown, shared with every box of that address and size; a box that grows asks for a sharper one.
class PackagePicture final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackagePicture)

public:
    explicit PackagePicture(const QString &address, QWidget *parent = nullptr);

    QString address() const { return m_address; }
    // Shows the picture at another address (a card bound to another row); what was asked for the
    // address before is not shown when it comes late.
    void setAddress(const QString &address);
    bool hasPicture() const { return !m_image.isNull(); }
    // Whether "(>_<)" shows.
    bool showsPlaceholder() const { return m_image.isNull(); }
    // The picture as held (device pixels), null while "(>_<)" shows.
    QImage picture() const { return m_image; }
    // The radius of the rounded edges, 4 unless set.
    void setRadius(qreal radius);
    // The pixel size of "(>_<)"; unless set (0) it grows with the picture's height.
    void setPlaceholderSize(int pixels);
    int placeholderSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void pictureLoaded(const QString &address);
    // Asks for the picture at the box's size when none is held, or a sharper one when the box
    // has grown past the one held; answers whether the picture held changed.
    bool refresh();
    void listen(bool on);

    QString m_address;
    QImage m_image;
    // The box in device pixels m_image was asked for; empty for one of the client's own pictures.
    QSize m_box;
    QMetaObject::Connection m_listening;
    // Shown or resized without a picture: the box's size is taken at the next paint, once its
    // layout has settled.
    bool m_sizePending = false;
    // Waits for a resize to settle before a bigger copy is made (a window dragged wider grows
    // its boxes a pixel at a time).
    QTimer *m_growth = nullptr;
    qreal m_radius = 4;
    int m_placeholderSize = 0;
};
