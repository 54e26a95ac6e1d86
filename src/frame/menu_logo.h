#pragma once

#include <QPixmap>
#include <QWidget>

// The logo at the head of the side menu, in a small round frame: the picture at the
// configuration's logo address (http or https, through RemotePictures) once it has loaded, the
// built-in logo until then and whenever it cannot be loaded. A press runs openSiteUrl when the
// logo opens the site.
class MenuLogo final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuLogo)

public:
    static constexpr int size = 44;

    MenuLogo(const QString &logoUrl, bool opensSite, QWidget *parent = nullptr);

    bool showsBuiltInLogo() const { return m_builtIn; }
    bool opensSite() const { return m_opensSite; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pictureLoaded(const QString &address);
    // Takes the picture at the logo's size once it can be had; answers whether it did.
    bool showPicture();

    QString m_address;

    QPixmap m_picture;
    bool m_builtIn = true;
    bool m_opensSite = false;
    bool m_pressed = false;
};
