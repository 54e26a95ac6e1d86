#pragma once

#include <QPointer>
#include <QWidget>

class DragStrip;
class QToolButton;

// The window's own title strip, 25 high: a DragStrip across its width and, at the right on a
// white box, the minimise, maximise / restore and close buttons. Close goes through the exit
// flow (the window's close request).
class TitleBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TitleBar)

public:
    explicit TitleBar(QWidget *parent = nullptr);

    // Asks the window system to minimise the window.
    void minimiseWindow();
    // Maximises the window when it is not maximised, restores it otherwise, then keeps what the
    // window system reports for the button's icon.
    void toggleMaximise();
    // Asks the window to close, which runs the exit flow.
    void closeWindow();

    // What the maximise button shows: true for the restore icon.
    bool showsMaximised() const { return m_maximised; }
    DragStrip *dragStrip() const { return m_strip; }
    QToolButton *minimiseButton() const { return m_minimise; }
    QToolButton *maximiseButton() const { return m_maximise; }
    QToolButton *closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void readWindowState();

    DragStrip *m_strip = nullptr;
    QToolButton *m_minimise = nullptr;
    QToolButton *m_maximise = nullptr;
    QToolButton *m_close = nullptr;
    QPointer<QWidget> m_watched;
    bool m_maximised = false;
};
