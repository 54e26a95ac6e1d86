#pragma once

#include <QList>
#include <QWidget>

class Navigator;
class QScreen;
class ResizeGrip;

// The one window of the client: frameless, translucent, 1024 x 750 (at least 1024 x 550; at
// first show no higher than the screen's available height), titled "Brivello", with resize
// grips along its edges. Its area stacks, from the bottom: the screens (the navigator), the
// dialogs, and the busy overlay with the toasts. Its close request runs the exit flow.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    static constexpr QSize defaultSize{1024, 750};
    static constexpr QSize minimumWindowSize{1024, 550};

    explicit MainWindow(QWidget *parent = nullptr);

    // The size at first show on a screen whose available area is available: the default size,
    // its height bounded by the available height but never below the minimum.
    static QSize initialSize(const QRect &available);
    // The grips at the edges and corners.
    const QList<ResizeGrip *> &resizeGrips() const { return m_grips; }

    Navigator *navigator() const { return m_navigator; }
    // The area under the layers (the navigator's parent).
    QWidget *area() const { return m_area; }

    // Asks for the ready sequence without waiting for it: once the window system is ready the
    // window leaves full screen, is restored, sized, centred on the screen under the pointer,
    // given its minimum size, background, taskbar entry, title and frameless style, and then
    // shown and focused (onWindowReady).
    void waitUntilReadyToShow();
    // Shows the window (restored first when minimised) as the active window and focuses it.
    void onWindowReady();
    // Centres the window in the available area of the screen under the pointer (the primary
    // screen when the pointer is on none).
    void centreOnPointerScreen();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWindowOptions();
    // The screen under the pointer, else the primary screen (none without screens).
    static QScreen *pointerScreen();

    QWidget *m_area = nullptr;
    Navigator *m_navigator = nullptr;
    QList<ResizeGrip *> m_grips;
};
