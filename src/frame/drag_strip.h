#pragma once

#include "common/window/window_handle.h"

#include <QPointF>

// A transparent area over its child that moves the window while it is dragged: by the window
// system's own move where the platform offers one, otherwise by the pointer's delta (the
// window goes to its position plus the pointer's present position less the one at the press).
// Presses the child takes itself (its buttons) do not start a drag. A maximised window stays
// where it is.
class DragStrip final : public WindowHandle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DragStrip)

public:
    explicit DragStrip(QWidget *child = nullptr, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

protected:
    bool startBySystem(QWindow *window) override;
    void startFollowing(QMouseEvent *event) override;
    void follow(QMouseEvent *event) override;

private:
    QWidget *m_child;
    QPointF m_pressPosition;
};
