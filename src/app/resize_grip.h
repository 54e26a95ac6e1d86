#pragma once

#include <QRect>
#include <QWidget>

// One edge or corner of the frameless main window, a few pixels inside it: a drag there resizes
// the window, through the window system where it can (QWindow::startSystemResize), otherwise by
// the pointer's movement, never below the window's minimum size.
class ResizeGrip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResizeGrip)

public:
    static constexpr int thickness = 4;

    ResizeGrip(Qt::Edges edges, QWidget *window);

    Qt::Edges edges() const { return m_edges; }
    // Lays the grip along its edge of the window and raises it above the window's content.
    void place();
    bool isDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Qt::Edges m_edges;
    bool m_dragging = false;
    QPointF m_pressGlobal;
    QRect m_pressGeometry;
};
