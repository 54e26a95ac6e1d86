#pragma once

#include "common/window/window_handle.h"

#include <QPointF>
#include <QRect>

// One edge or corner of the frameless main window, a few pixels inside it: a drag there resizes
// the window, through the window system where it can (QWindow::startSystemResize), otherwise by
// the pointer's movement, never below the window's minimum size.
class ResizeGrip final : public WindowHandle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResizeGrip)

public:
    static constexpr int thickness = 4;

    ResizeGrip(Qt::Edges edges, QWidget *window);

    Qt::Edges edges() const { return m_edges; }
    // Lays the grip along its edge of the window and raises it above the window's content.
    void place();

protected:
    bool startBySystem(QWindow *window) override;
    void startFollowing(QMouseEvent *event) override;
    void follow(QMouseEvent *event) override;

private:
    Qt::Edges m_edges;
    QPointF m_pressGlobal;
    QRect m_pressGeometry;
};
