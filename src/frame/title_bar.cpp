/*
 * Lays out the title strip and keeps the maximise button in step with the real window. The buttons
 * act on the top-level window that holds the bar, looked up at each press. Its state is read at
 * construction, on show, after a toggle and, through an event filter, when the window's state
 * changes from elsewhere.
 */
#include "frame/title_bar.h"

#include "frame/drag_strip.h"
#include "frame/frame_icons.h"
#include "common/overlay/overlay_layer.h"
#include "common/style/style.h"
#include "common/style/ui_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace {
constexpr int kIconSize = 16;

QToolButton *titleButton(const QString &icon, const QString &tooltip, const QString &name)
{
    QToolButton *button = UiHelpers::smallIconButton(frameIcon(icon, Style::titleBarIcon, kIconSize), {},
                                                     tooltip, 0, kIconSize);
    button->setProperty("buttonRole", QStringLiteral("titleBar"));
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

TitleBar::TitleBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(Style::titleBarHeight);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_strip = new DragStrip(nullptr, this);
    m_strip->setObjectName(QStringLiteral("titleDragStrip"));
    layout->addWidget(m_strip, 1);

    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("titleButtons"));
    box->setAttribute(Qt::WA_StyledBackground);
    auto *buttons = new QHBoxLayout(box);
    buttons->setContentsMargins(10, 4, 8, 4);
    buttons->setSpacing(10);
    m_minimise =
        titleButton(QStringLiteral("minimise"), QStringLiteral("最小化"), QStringLiteral("minimiseButton"));
    m_maximise =
        titleButton(QStringLiteral("maximise"), QStringLiteral("最大化"), QStringLiteral("maximiseButton"));
    m_close =
        titleButton(QStringLiteral("close"), QStringLiteral("关闭"), QStringLiteral("closeWindowButton"));
    connect(m_minimise, &QToolButton::clicked, this, &TitleBar::minimiseWindow);
    connect(m_maximise, &QToolButton::clicked, this, &TitleBar::toggleMaximise);
    connect(m_close, &QToolButton::clicked, this, &TitleBar::closeWindow);
    // Whatever the busy overlay or a toast waits for, a person can always minimise or leave.
    OverlayLayer::letThrough(m_minimise);
    OverlayLayer::letThrough(m_close);
    buttons->addWidget(m_minimise);
    buttons->addWidget(m_maximise);
    buttons->addWidget(m_close);
    layout->addWidget(box);
    // Needs the maximise button to exist. Without a parent, window() is the bar itself, so this
    // gives only a first value that showEvent() corrects.
    readWindowState();
}

void TitleBar::minimiseWindow()
{
    window()->showMinimized();
}

void TitleBar::toggleMaximise()
{
    QWidget *top = window();
    if (top->isMaximized())
        top->showNormal();
    else
        top->showMaximized();
    // The state is read back, not assumed. If the window system applies the change later, the
    // WindowStateChange event brings the icon up to date.
    readWindowState();
}

void TitleBar::closeWindow()
{
    // This only asks: the window's close event may still refuse.
    window()->close();
}

void TitleBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The strip is built before its screen joins the window: follow the window from now on.
    watchWindow();
    readWindowState();
}

bool TitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::WindowStateChange)
        readWindowState();
    // The filter just listens; the event goes on to the window.
    return QWidget::eventFilter(watched, event);
}

void TitleBar::watchWindow()
{
    QWidget *top = window();
    // Already watching this window, or the bar is still its own top level and has no window to
    // follow.
    if (top == m_watched || top == this)
        return;
    // The QPointer is null once the old window is destroyed, so the filter is removed only from a
    // living one.
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = top;
    top->installEventFilter(this);
}

void TitleBar::readWindowState()
{
    m_maximised = window()->isMaximized();
    // The icon names what a press will do, so a maximised window shows "restore".
    const QString icon = m_maximised ? QStringLiteral("restore") : QStringLiteral("maximise");
    m_maximise->setIcon(frameIcon(icon, Style::titleBarIcon, kIconSize));
    m_maximise->setToolTip(m_maximised ? QStringLiteral("还原") : QStringLiteral("最大化"));
}
