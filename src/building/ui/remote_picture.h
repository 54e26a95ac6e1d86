#pragma once

#include <QCoroTask>
#include <QPixmap>
#include <QString>
#include <QWidget>

// A picture fetched from an http(s) address (at most 4 MB, 10 seconds) or one of the client's own
// pictures ("qrc:" addresses), drawn to fill the area and cut at the edges; "(>_<)" in grey
// while there is none. Other addresses are never fetched.
class RemotePicture final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemotePicture)

public:
    explicit RemotePicture(const QString &address, QWidget *parent = nullptr);

    QString address() const { return m_address; }
    bool hasPicture() const { return !m_pixmap.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> fetch();

    QString m_address;
    QPixmap m_pixmap;
};
