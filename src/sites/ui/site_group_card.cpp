/*
 * Turns one group record into a tappable card and routes its events to the callbacks it was given.
 * The constructor reads the record once and keeps only the id and the labels, so a changed group
 * needs a new card. The tap and the menu entries report through SiteGroupCardActions with that id;
 * the card itself changes no data and sends no request.
 */
#include "sites/ui/site_group_card.h"

#include "base/json_read.h"
#include "common/style/bordered_box.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "sites/site_group_requests.h"
#include "sites/ui/site_tool_icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

SiteGroupCard::SiteGroupCard(const QJsonObject &group, SiteGroupCardActions actions, QWidget *parent)
    : QWidget(parent), m_id(JsonRead::integer(group.value(QStringLiteral("id")), 0)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("siteGroupCard"));
    // A local copy lets the handlers capture the id by value.
    const qint64 id = m_id;
    // The callbacks are optional, and calling an empty std::function throws, so each handler tests
    // its own first.
    auto *tap = new TapArea([this, id] {
        if (m_actions.onOpen)
            m_actions.onOpen(id);
    });
    tap->setObjectName(QStringLiteral("siteGroupCardTap"));
    auto *row = new QHBoxLayout(tap);
    row->setContentsMargins(15, 10, 6, 10);
    row->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_name = UiHelpers::boldText(JsonRead::text(group.value(QStringLiteral("name"))));
    m_name->setObjectName(QStringLiteral("siteGroupName"));
    texts->addWidget(m_name);
    m_count = UiHelpers::plainText(
        QStringLiteral("站点数： ") + QString::number(JsonRead::integer(group.value(QStringLiteral("total_web")), 0)),
        {}, 1);
    m_count->setObjectName(QStringLiteral("siteGroupCount"));
    texts->addWidget(m_count);
    // Keeps the name and count together at the top when the card is taller than they need.
    texts->addStretch(1);
    row->addLayout(texts, 1);

    // For a group that is not editable the block is skipped and m_menuButton stays null, so users
    // of menuButton() must check it.
    if (SiteGroups::isEditable(group)) {
        m_menuButton = new QToolButton;
        m_menuButton->setObjectName(QStringLiteral("siteGroupMenuButton"));
        m_menuButton->setProperty("buttonRole", QStringLiteral("icon"));
        m_menuButton->setIcon(siteToolIcon(QStringLiteral("more")));
        m_menuButton->setIconSize(QSize(20, 20));
        m_menuButton->setFixedSize(28, 28);
        // Opens the menu on press, with no separate default action or delay.
        m_menuButton->setPopupMode(QToolButton::InstantPopup);
        m_menuButton->setCursor(Qt::PointingHandCursor);
        // Hides the small arrow Qt draws on a tool button with a menu, leaving just the icon.
        m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        // setMenu() does not take ownership, so the button is made the parent and the menu is
        // deleted with it.
        auto *menu = new QMenu(m_menuButton);
        menu->setObjectName(QStringLiteral("siteGroupMenu"));
        QAction *edit = menu->addAction(QStringLiteral("编辑"));
        edit->setObjectName(QStringLiteral("editAction"));
        connect(edit, &QAction::triggered, this, [this, id] {
            if (m_actions.onEdit)
                m_actions.onEdit(id);
        });
        QAction *remove = menu->addAction(QStringLiteral("删除"));
        remove->setObjectName(QStringLiteral("deleteAction"));
        connect(remove, &QAction::triggered, this, [this, id] {
            if (m_actions.onDelete)
                m_actions.onDelete(id);
        });
        m_menuButton->setMenu(menu);
        row->addWidget(m_menuButton, 0, Qt::AlignTop);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The box around the tap area is the only item in the card's own layout and fills it without
    // margins.
    layout->addWidget(new BorderedBox(tap, 1));
}

QString SiteGroupCard::name() const
{
    // Read back from the label, so this is the text given for display and no second copy is kept.
    return m_name->text();
}

QString SiteGroupCard::countText() const
{
    return m_count->text();
}
