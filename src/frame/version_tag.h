#pragma once

#include <QTimer>
#include <QWidget>

// The small version texts at the foot of the side menu ("版本号" over "v" + version). One press
// reports pressedOnce after the double-click interval; a double press reports pressedTwice
// instead.
class VersionTag final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VersionTag)

public:
    explicit VersionTag(const QString &versionText, QWidget *parent = nullptr);

signals:
    void pressedOnce();
    void pressedTwice();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QTimer m_single;
};
