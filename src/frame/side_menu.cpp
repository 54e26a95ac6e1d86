/*
 * Builds the menu as a throwaway widget tree: the constructor and setModel() store the entries,
 * then rebuild() makes a fresh content widget from them, from sideMenuState() and from the menu
 * indices in globals(). Nothing is updated in place, so a change of the globals shows only after
 * the next rebuild. Clicks are handed to openMenuSection, openMenuSubEntry or SideMenuActions, and
 * the handlers read m_model at the moment of the click.
 */
#include "frame/side_menu.h"

#include "base/app_globals.h"
#include "frame/frame_icons.h"
#include "frame/menu_logo.h"
#include "frame/side_menu_actions.h"
#include "frame/version_tag.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kRailIconSize = 24;
constexpr int kFootIconSize = 20;

QToolButton *footButton(const QString &icon, const QString &tooltip, const QString &name)
{
    QToolButton *button = UiHelpers::smallIconButton(frameIcon(icon, Style::railText, kFootIconSize), {},
                                                     tooltip, 28, kFootIconSize);
    button->setProperty("buttonRole", QStringLiteral("railIcon"));
    button->setObjectName(name);
    return button;
}
} // namespace

SideMenu::SideMenu(QList<MenuEntry> model, QWidget *parent) : QWidget(parent), m_model(std::move(model))
{
    setObjectName(QStringLiteral("sideMenu"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    rebuild();
}

void SideMenu::setModel(QList<MenuEntry> model)
{
    m_model = std::move(model);
    rebuild();
}

bool SideMenu::showsSubPanel() const
{
    // The leading :: is needed: the plain name would find this member, which takes no arguments.
    // The index is read live, so the answer can run ahead of the views until rebuild() is called.
    return ::showsSubPanel(m_model, globals().menuIndex);
}

int SideMenu::menuWidth() const
{
    return ::menuWidth(m_model, globals().menuIndex);
}

void SideMenu::rebuild()
{
    // The old views may be running the handler that asked for this rebuild: they go later.
    if (m_content) {
        // Deferred deletion leaves the old content in the layout until the event loop runs; hiding
        // it at once keeps the old and the new menu from showing side by side.
        m_content->hide();
        m_content->deleteLater();
    }
    SideMenuState state = sideMenuState();
    state.sections = m_model;

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("sideMenuContent"));
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildRail(state));
    // Without a selected section, or with one that has no sub entries, the row holds the rail
    // alone. The index is tested before it is used.
    const auto section = selectedSectionIndex(m_model, globals().menuIndex);
    if (section && !m_model.at(*section).sub.isEmpty())
        row->addWidget(buildSubPanel(m_model.at(*section)));
    layout()->addWidget(m_content);
    // The parent may already be visible, and a child created after that is not shown by its
    // creation.
    m_content->show();
    // Recomputed with the views, from the same model and menuIndex, so that the sub-panel gets its
    // room or gives it back.
    setFixedWidth(menuWidth());
}

QWidget *SideMenu::buildRail(const SideMenuState &state)
{
    auto *rail = new QWidget;
    rail->setObjectName(QStringLiteral("sideRail"));
    rail->setAttribute(Qt::WA_StyledBackground);
    rail->setFixedWidth(Style::railWidth);
    auto *column = new QVBoxLayout(rail);
    column->setContentsMargins(4, 14, 4, 10);
    column->setSpacing(6);

    auto *logo = new MenuLogo(state.logoUrl, state.logoOpensSite);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(14);

    // marked counts rail destinations only, while i counts all entries. If entries 0 and 2 are
    // destinations and entry 1 is not, entry 2 has railIndex 1: it is marked when marked is 1, yet
    // its section property and its click use 2.
    const int marked = markedRailIndex(m_model, globals().menuIndex);
    int railIndex = 0;
    for (int i = 0; i < m_model.size(); ++i) {
        const MenuEntry &entry = m_model.at(i);
        if (!entry.railDestination)
            continue;
        const bool isMarked = railIndex == marked;
        auto *destination = new QToolButton;
        destination->setObjectName(QStringLiteral("railDestination"));
        destination->setProperty("marked", isMarked);
        destination->setProperty("section", i);
        destination->setText(entry.name);
        destination->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        if (!entry.icon.isEmpty()) {
            destination->setIcon(
                frameIcon(entry.icon, isMarked ? Style::railTextMarked : Style::railText, kRailIconSize));
            destination->setIconSize(QSize(kRailIconSize, kRailIconSize));
        }
        // The 8 are the column's left and right margins of 4 each.
        destination->setFixedWidth(Style::railWidth - 8);
        destination->setCursor(Qt::PointingHandCursor);
        // A click on the menu leaves the keyboard focus where it was in the page.
        destination->setFocusPolicy(Qt::NoFocus);
        // i is captured by value and is a position in m_model. setModel() hides the old buttons in
        // the same call that replaces the model, so a visible button's position fits the current
        // one.
        connect(destination, &QToolButton::clicked, this, [this, i] { openMenuSection(m_model, i); });
        column->addWidget(destination, 0, Qt::AlignHCenter);
        ++railIndex;
    }
    column->addStretch(1);

    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(0, 0, 0, 0);
    foot->setSpacing(2);
    if (state.showsFirstAdminButton) {
        QToolButton *add = footButton(QStringLiteral("person_add"), QStringLiteral("设置管理员"),
                                      QStringLiteral("firstAdminButton"));
        connect(add, &QToolButton::clicked, this, [] { SideMenuActions::openFirstAdminDialog(); });
        foot->addWidget(add);
    }
    if (state.showsSignOut) {
        QToolButton *signOut =
            footButton(QStringLiteral("logout"), QStringLiteral("退出"), QStringLiteral("signOutButton"));
        // The task is dropped on purpose: a QCoro coroutine starts at once and runs on without its
        // handle. The menu is the context, not the button, because a rebuild deletes the button
        // while the question may still be open.
        connect(signOut, &QToolButton::clicked, this, [this] {
            SideMenuActions::confirmSignOut(this, QStringLiteral("退出"), QStringLiteral("退出登录"));
        });
        foot->addWidget(signOut);
    }
    if (state.showsSettingsButton) {
        QToolButton *settings =
            footButton(QStringLiteral("settings"), QStringLiteral("设置"), QStringLiteral("settingsButton"));
        // No rail entry passes -1, since their positions start at 0.
        connect(settings, &QToolButton::clicked, this, [this] { openMenuSection(m_model, -1); });
        foot->addWidget(settings);
    }
    // The buttons were added while foot belonged to no widget; this call makes the rail their
    // parent.
    column->addLayout(foot);
    // Centres the row as a whole; without it the row would be stretched over the rail's width.
    foot->setAlignment(Qt::AlignHCenter);

    if (state.showsVersionTag) {
        auto *tag = new VersionTag(state.versionText);
        connect(tag, &VersionTag::pressedOnce, this, [] { showInfoToast(versionToastText()); });
        connect(tag, &VersionTag::pressedTwice, this, [] { SideMenuActions::clearCache(); });
        column->addWidget(tag);
    }
    return rail;
}

// section refers into m_model, which the next setModel() replaces, so the click handlers below
// keep the position i and not the entry.
QWidget *SideMenu::buildSubPanel(const MenuEntry &section)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("subPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setFixedWidth(Style::subPanelWidth);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 36, 10, 10);
    column->setSpacing(4);

    auto *title = new TextLabel(section.title);
    title->setObjectName(QStringLiteral("subPanelTitle"));
    title->setTextRole(QStringLiteral("frameTitle"));
    title->setColor(Style::text87);
    title->setMaxLines(1);
    title->setContentsMargins(10, 0, 0, 12);
    column->addWidget(title);

    // Compared by position: a menuSubIndex outside the list leaves every entry unselected.
    const int selected = globals().menuSubIndex;
    for (int i = 0; i < section.sub.size(); ++i) {
        const bool isSelected = i == selected;
        auto *entry = new QToolButton;
        entry->setObjectName(QStringLiteral("subEntry"));
        entry->setProperty("selected", isSelected);
        entry->setText(section.sub.at(i).name);
        entry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        entry->setIcon(
            frameIcon(QStringLiteral("entry"), isSelected ? Style::indigo : Style::subEntryText, 16));
        entry->setIconSize(QSize(16, 16));
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        entry->setCursor(Qt::PointingHandCursor);
        entry->setFocusPolicy(Qt::NoFocus);
        connect(entry, &QToolButton::clicked, this, [this, i] { openMenuSubEntry(m_model, i); });
        column->addWidget(entry);
    }
    column->addStretch(1);
    return panel;
}
