#pragma once

#include <QWidget>

class Navigator;

// The one window of the client: frameless, translucent, 1024 x 750 (at least 1024 x 550),
// titled "Brivello". Its area stacks, from the bottom: the screens (the navigator), the
// dialogs, and the busy overlay with the toasts. Its close request runs the exit flow.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    static constexpr QSize defaultSize{1024, 750};
    static constexpr QSize minimumWindowSize{1024, 550};

    explicit MainWindow(QWidget *parent = nullptr);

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

private:
    void applyWindowOptions();

    QWidget *m_area = nullptr;
    Navigator *m_navigator = nullptr;
};
