/*
 * Puts the side menu and the content area side by side, and keeps the header and body in the
 * content's column. The back button, title strip and bottom bar belong to no layout:
 * placeOverlays() positions them by hand over the column. Changed options, titles or navigation
 * lead to rebuildHeader(), which replaces the whole header and ends by placing the overlays.
 * Whether the back button shows is kept in m_backShown, which must be current before the header is
 * built because it decides the title's indent.
 */
#include "frame/page_frame.h"

#include "account/menu_model.h"
#include "base/app_globals.h"
#include "frame/drag_strip.h"
#include "frame/frame_icons.h"
#include "frame/side_menu.h"
#include "frame/title_bar.h"
#include "common/navigation/navigation.h"
#include "common/navigation/navigator.h"
#include "common/style/style.h"
#include "common/style/text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kRoundBackSize = 47;
constexpr int kPlainBackSize = 60;
} // namespace

PageFrame::PageFrame(QWidget *body, PageFrameOptions options, QWidget *parent)
    : QWidget(parent), m_body(body), m_options(std::move(options))
{
    setObjectName(QStringLiteral("pageFrame"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_menu = new SideMenu(buildMenuModel(), this);
    layout->addWidget(m_menu);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("frameContent"));
    m_content->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bodyHolder = new QWidget(m_content);
    m_bodyHolder->setObjectName(QStringLiteral("pageBody"));
    auto *bodyLayout = new QVBoxLayout(m_bodyHolder);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    if (m_body)
        bodyLayout->addWidget(m_body);
    column->addWidget(m_bodyHolder, 1);
    layout->addWidget(m_content, 1);
    // The overlays have no layout to follow, so the content's resize and show events are what
    // reposition them.
    m_content->installEventFilter(this);

    m_backButton = new QPushButton(m_content);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setToolTip(QStringLiteral("返回"));
    m_backButton->setCursor(Qt::PointingHandCursor);
    m_backButton->setFocusPolicy(Qt::NoFocus);
    m_backButton->hide();
    connect(m_backButton, &QPushButton::clicked, this, [this] {
        // Only the screen on top can be closed by its back button.
        if (canCloseRoute())
            closeRoute(m_options.backResult);
    });
    // Has to exist before applyOptions() runs below, since that ends in placeOverlays(), which
    // uses it unchecked.
    m_titleBar = new TitleBar(m_content);

    AppGlobals &g = globals();
    connect(&g, &AppGlobals::backendConfigChanged, this, &PageFrame::rebuildMenu);
    connect(&g, &AppGlobals::adminInfoChanged, this, &PageFrame::rebuildMenu);
    connect(&g, &AppGlobals::sessionKeyChanged, this, &PageFrame::rebuildMenu);
    // A screen is built before it joins the navigator: whether it can be closed is known only
    // once the stack has changed.
    if (Navigator *navigator = Navigator::current())
        connect(navigator, &Navigator::topChanged, this, &PageFrame::updateBackButton);
    // The menu was built from the current model just above.
    applyOptions();
}

PageFrame::~PageFrame() = default;

void PageFrame::setOptions(PageFrameOptions options)
{
    QWidget *oldBar = m_bottomBar;
    m_options = std::move(options);
    // A bar handed in again is kept; a replaced one is deleted later, in case one of its own
    // handlers made this call. Actions need no such step: those left out of the new options go
    // with the old header.
    if (oldBar && oldBar != m_options.bottomBar)
        oldBar->deleteLater();
    rebuild();
}

void PageFrame::setTitle(const QString &title)
{
    m_options.title = title;
    rebuildHeader();
}

void PageFrame::rebuild()
{
    m_menu->setModel(buildMenuModel());
    applyOptions();
}

void PageFrame::applyOptions()
{
    m_bodyHolder->layout()->setContentsMargins(m_options.bodyPadding.value_or(QMargins()));
    m_bottomBar = m_options.bottomBar;
    if (m_bottomBar) {
        m_bottomBar->setParent(m_content);
        // Qt keeps one entry per filter object, so repeating this for a bar that stays does not
        // double its events.
        m_bottomBar->installEventFilter(this);
        m_bottomBar->show();
    }
    // Taken before the header is rebuilt, which reads it for the indent and the button's
    // visibility.
    m_backShown = backButtonWanted();
    rebuildHeader();
}

void PageFrame::rebuildMenu()
{
    m_menu->setModel(buildMenuModel());
    updateBackButton();
    placeOverlays();
}

bool PageFrame::backButtonWanted() const
{
    return canCloseRoute() && !m_options.hideBackButton;
}

void PageFrame::updateBackButton()
{
    const bool wanted = backButtonWanted();
    // The header depends on this flag, so it is rebuilt just when the flag changes; otherwise
    // placing the overlays is enough.
    if (wanted != m_backShown) {
        m_backShown = wanted;
        rebuildHeader();
        return;
    }
    placeOverlays();
}

void PageFrame::rebuildHeader()
{
    // The old header stays alive until the new one is filled, because the action widgets are still
    // its children and would be deleted with it.
    QWidget *old = m_header;
    m_header = nullptr;
    m_title = nullptr;
    if (!m_options.title.isEmpty() || !m_options.actions.isEmpty()) {
        m_header = new QWidget(m_content);
        m_header->setObjectName(QStringLiteral("pageHeader"));
        auto *column = new QVBoxLayout(m_header);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Room for the title strip, which floats above the column and takes no space in it.
        column->addSpacing(Style::titleBarHeight);

        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("pageHeaderRow"));
        auto *rowLayout = new QHBoxLayout(row);
        // With the back button the 20 margin gives way to a 60-wide gap, which the floating button
        // covers.
        rowLayout->setContentsMargins(m_backShown ? 0 : 20, 0, 20, 0);
        rowLayout->setSpacing(Style::headerSpacing);
        if (m_backShown)
            rowLayout->addSpacing(backSpaceWidth);
        m_title = new TextLabel(m_options.title);
        m_title->setObjectName(QStringLiteral("pageTitle"));
        m_title->setTextRole(QStringLiteral("frameTitle"));
        m_title->setColor(Style::text87);
        m_title->setMaxLines(1);
        m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The title's own width is ignored, so a long title takes what the actions leave instead
        // of forcing the window wider.
        m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        rowLayout->addWidget(m_title, 1, Qt::AlignVCenter);
        for (QWidget *action : std::as_const(m_options.actions)) {
            if (action)
                rowLayout->addWidget(action, 0, Qt::AlignVCenter);
        }
        auto *strip = new DragStrip(row);
        strip->setObjectName(QStringLiteral("headerDragStrip"));
        strip->setFixedHeight(headerRowHeight);
        column->addWidget(strip);

        column->addSpacing(10);
        auto *divider = new QWidget;
        divider->setObjectName(QStringLiteral("pageDivider"));
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setFixedHeight(2);
        column->addWidget(divider);
        // Index 0 puts the header above the body, which is already in the column.
        static_cast<QVBoxLayout *>(m_content->layout())->insertWidget(0, m_header);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_header->show();
    }
    // The actions have moved to the new header; whatever else the old one held goes with it,
    // later, as a handler of one of its views may be running.
    if (old) {
        old->hide();
        old->deleteLater();
    }

    const bool round = showsRoundBackButton(m_menu->model(), globals().menuIndex);
    m_backButton->setProperty("round", round);
    const int size = round ? kRoundBackSize : kPlainBackSize;
    m_backButton->setFixedSize(size, size);
    m_backButton->setIcon(frameIcon(QStringLiteral("back"), round ? Qt::white : Style::text87, 24));
    m_backButton->setIconSize(QSize(24, 24));
    // A style sheet does not re-evaluate its rules when a dynamic property changes; unpolishing
    // and polishing makes the new "round" value count.
    m_backButton->style()->unpolish(m_backButton);
    m_backButton->style()->polish(m_backButton);
    m_backButton->setVisible(m_backShown);
    placeOverlays();
}

void PageFrame::placeOverlays()
{
    const int width = m_content->width();
    const int height = m_content->height();
    if (m_bottomBar) {
        const int menu = m_menu->menuWidth();
        // The width comes from the window and is held between 0 and the content's width. A 1024
        // window with a 250 menu gives 774; a window narrower than the menu gives 0, not a
        // negative width.
        const int barWidth = qBound(0, window()->width() - menu, width);
        // The hint is raised to both minimums first and capped last, so the maximum wins in a
        // conflict.
        const QSize hint = m_bottomBar->sizeHint()
                               .expandedTo(m_bottomBar->minimumSizeHint())
                               .expandedTo(m_bottomBar->minimumSize())
                               .boundedTo(m_bottomBar->maximumSize());
        // A bar whose height follows its width is asked at the final width, and the hint is not
        // used.
        const int barHeight =
            m_bottomBar->hasHeightForWidth() ? m_bottomBar->heightForWidth(barWidth) : hint.height();
        m_bottomBar->setGeometry(0, height - barHeight, barWidth, barHeight);
        m_bottomBar->raise();
    }
    // Centred on the header row (25 below the top, 50 high) and on its 60-wide space.
    const int size = m_backButton->width();
    // The centre is 25 + 25 = 50. The 47 button has a half of 23 in whole numbers and lands at (7,
    // 27); the 60 one lands at (0, 20).
    const int centre = Style::titleBarHeight + headerRowHeight / 2;
    m_backButton->move(backSpaceWidth / 2 - size / 2, centre - size / 2);
    m_backButton->raise();
    m_titleBar->setGeometry(0, 0, width, Style::titleBarHeight);
    // Raised last, so the strip stays above the back button, which in turn lies above the bottom
    // bar.
    m_titleBar->raise();
}

bool PageFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeOverlays();
    // The bar's content changed its size.
    if (watched == m_bottomBar && event->type() == QEvent::LayoutRequest)
        placeOverlays();
    // The filter just observes: the event still reaches the watched widget unless the base class
    // stops it.
    return QWidget::eventFilter(watched, event);
}
