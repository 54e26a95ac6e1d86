#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// A picture of a site package, a banner or a cover: an image at an http(s) address (see RemotePictures)
// or one of the client's own pictures ("qrc:/" or ":/" addresses), drawn to fill the area and
// cut at its rounded edges. Without an address, or while the picture cannot be had, it shows the
// grey placeholder "(>_<)". Any other kind of address is never fetched.
class PackagePicture final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackagePicture)

public:
    explicit PackagePicture(const QString &address, QWidget *parent = nullptr);

    QString address() const { return m_address; }
    bool hasPicture() const { return !m_pixmap.isNull(); }
    // Whether "(>_<)" shows.
    bool showsPlaceholder() const { return m_pixmap.isNull(); }
    // The radius of the rounded edges, 4 unless set.
    void setRadius(qreal radius);
    // The pixel size of "(>_<)"; unless set (0) it grows with the picture's height.
    void setPlaceholderSize(int pixels);
    int placeholderSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void pictureLoaded(const QString &address, const QImage &image);

    QString m_address;
    QPixmap m_pixmap;
    qreal m_radius = 4;
    int m_placeholderSize = 0;
};
