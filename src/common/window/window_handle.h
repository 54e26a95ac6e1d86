#pragma once

#include <QWidget>

class QWindow;

// A part of a frameless window that a left drag turns into a change of the whole window (a
// move, a resize): the window system takes the drag over where it can; otherwise (offscreen,
// bare X servers) the handle follows the pointer itself. Nothing happens while the window is
// maximised or full screen.
class WindowHandle : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowHandle)

public:
    using QWidget::QWidget;

    // Whether a drag by the pointer's movement is under way.
    bool isDragging() const { return m_dragging; }

protected:
    // Hands the drag to the window system; false where it cannot.
    virtual bool startBySystem(QWindow *window) = 0;
    // The pointer's drag starts (press) and goes on (each move).
    virtual void startFollowing(QMouseEvent *event) = 0;
    virtual void follow(QMouseEvent *event) = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
};
