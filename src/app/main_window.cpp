#include "app/main_window.h"

#include "app/resize_grip.h"
#include "common/navigation/navigator.h"
#include "build_config.h"
#include "common/style/app_style.h"
#include "common/window/application_exit.h"
#include "common/window/window_layers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        applyAppStyle(*app);
    applyWindowOptions();
    resize(defaultSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("windowArea"));
    m_area->setAttribute(Qt::WA_StyledBackground);
    layout->addWidget(m_area);

    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(m_area);
    areaLayout->addWidget(m_navigator);
    // Above the screens: the dialogs, then the overlay and its toasts.
    installWindowLayers(m_area);
    // Above everything, a few pixels along the edges: the frameless window's resize grips.
    for (const Qt::Edges edges : {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
                                  Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                                  Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        m_grips.append(new ResizeGrip(edges, this));
}

QSize MainWindow::initialSize(const QRect &available)
{
    QSize size = defaultSize;
    if (available.isValid())
        size.setHeight(qBound(minimumWindowSize.height(), available.height(), defaultSize.height()));
    return size;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (ResizeGrip *grip : std::as_const(m_grips))
        grip->place();
}

QScreen *MainWindow::pointerScreen()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

void MainWindow::applyWindowOptions()
{
    // The client draws its own title strip; the background is fully transparent and the
    // window keeps its taskbar entry (a plain top-level window).
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QLatin1String(BuildConfig::appName));
    setMinimumSize(minimumWindowSize);
}

void MainWindow::waitUntilReadyToShow()
{
    QTimer::singleShot(0, this, [this] {
        if (windowState() & Qt::WindowFullScreen)
            setWindowState(windowState() & ~Qt::WindowFullScreen);
        if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
            setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        // A window higher than the screen would run under the taskbar, its bottom out of reach.
        QScreen *screen = pointerScreen();
        resize(initialSize(screen ? screen->availableGeometry() : QRect()));
        centreOnPointerScreen();
        applyWindowOptions();
        onWindowReady();
    });
}

void MainWindow::centreOnPointerScreen()
{
    QScreen *screen = pointerScreen();
    if (!screen)
        return;
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void MainWindow::onWindowReady()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (ApplicationExit::isFinished()) {
        event->accept();
        return;
    }
    // The close request is the exit request: the flow runs once and quits at its end.
    event->ignore();
    ApplicationExit::request();
}
