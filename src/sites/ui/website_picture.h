#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

// A website's picture box (80 wide, 4:3): the picture at an http(s) address filling it, or the
// grey "(>_<)" while there is none; in its lower right corner the small CMS badge. Pictures come
// through RemotePictures, once per address for every card that shows them, held at the box's
// size in device pixels; one that fails to load leaves the box as it was.
class WebsitePicture final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebsitePicture)

public:
    static constexpr int boxWidth = 80;
    static constexpr int boxHeight = 60;
    static constexpr int badgeSize = 18;

    explicit WebsitePicture(QWidget *parent = nullptr);

    // Shows the picture at image (empty for none) and the badge at badgeAddress (empty for none);
    // nothing is reloaded when the addresses did not change.
    void setAddresses(const QString &image, const QString &badgeAddress);
    bool hasPicture() const { return !m_picture.isNull(); }
    QString image() const { return m_image; }

    // Where the CMS badges come from: the badge host joined with the badge path (none when the
    // host is set empty).
    static QString badgeAddress(const QString &badgePath);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void pictureLoaded(const QString &address);
    // Asks for the pictures not held yet, or held for another pixel ratio; answers whether one
    // changed.
    bool takePictures();
    void pictureChanged();
    void paintBox(QPainter &painter) const;

    QString m_image;
    QString m_badge;
    QImage m_picture;
    QImage m_badgePicture;
    // The pixel ratio the pictures were asked for.
    qreal m_ratio = 0;
    // The box as painted, kept until its pictures change: scaling and clipping to the rounded
    // corners at every repaint cost more than the rest of a card.
    QPixmap m_painted;
};
