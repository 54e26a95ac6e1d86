/*
 * Builds the card of one server and turns clicks on it into callbacks carrying the server's id.
 * The whole content sits in one tap area inside a border, with the tick box, title and buttons in
 * a top row and the load card below. The id is read once in the constructor, and the callbacks
 * hold on to it. Later updates go through setHost(), which refreshes the title and the load card
 * but leaves the id and callbacks alone.
 */
#include "servers/ui/server_card.h"

#include "base/json_read.h"
#include "common/style/bordered_box.h"
#include "common/forms/labelled_checkbox.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/ui/host_load_card.h"
#include "servers/ui/servers_icons.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

ServerCard::ServerCard(const QJsonObject &host, ServerCardActions actions, QWidget *parent)
    : QWidget(parent), m_id(JsonRead::integer(host.value(QStringLiteral("id")), 0)), m_host(host),
      m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("serverCard"));
    const qint64 id = m_id;
    // A callback the owner left empty is skipped here and in the handlers below, since calling an
    // empty std::function throws.
    auto *tap = new TapArea([this, id] {
        if (m_actions.onOpen)
            m_actions.onOpen(id);
    });
    tap->setObjectName(QStringLiteral("serverCardTap"));
    auto *column = new QVBoxLayout(tap);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    m_tick = new LabelledCheckbox({.onChange = [this, id](bool ticked) {
        if (m_actions.onTick)
            m_actions.onTick(id, ticked);
    }});
    m_tick->setObjectName(QStringLiteral("serverTick"));
    top->addWidget(m_tick, 0, Qt::AlignVCenter);
    m_title = UiHelpers::boldText(titleOf(host));
    m_title->setObjectName(QStringLiteral("serverTitle"));
    // The stretch of 1 gives the title all spare width, which pushes the buttons to the right
    // edge.
    top->addWidget(m_title, 1, Qt::AlignVCenter);

    // Each button keeps its own copies of the action and the id, because the references captured
    // by this helper end with the constructor. A button whose action is empty is still shown and
    // does nothing. The object name is what button() looks up.
    const auto addButton = [&](const char *name, const char *icon, const QColor &color,
                               const QString &tooltip, const std::function<void(qint64)> &action) {
        QToolButton *button = UiHelpers::smallIconButton(
            serversIcon(QLatin1String(icon), color),
            [action, id] {
                if (action)
                    action(id);
            },
            tooltip, 28, 20);
        button->setObjectName(QLatin1String(name));
        top->addWidget(button, 0, Qt::AlignVCenter);
    };
    addButton("panelButton", "panel", Style::indigo, QStringLiteral("访问宝塔面板"), m_actions.onPanel);
    addButton("protectButton", "shield", Style::indigo, QStringLiteral("一键防爆破"), m_actions.onProtect);
    addButton("editButton", "edit", Style::indigo, QStringLiteral("编辑"), m_actions.onEdit);
    addButton("deleteButton", "delete", Style::redAccent, QStringLiteral("删除"), m_actions.onDelete);
    column->addLayout(top);

    m_loadCard = new HostLoadCard(host, [this](bool listScrolls) {
        if (m_actions.onLogHover)
            m_actions.onLogHover(listScrolls);
    });
    column->addWidget(m_loadCard);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BorderedBox(tap, 1));
}

// With alias "web1" and name "host-a" the title is "web1"; with an empty alias it is "host-a".
QString ServerCard::titleOf(const QJsonObject &host)
{
    const QString alias = JsonRead::text(host.value(QStringLiteral("alias")));
    return alias.isEmpty() ? JsonRead::text(host.value(QStringLiteral("name"))) : alias;
}

// The new record must belong to the same server: m_id is not read again, so a record with another
// id would show that server while the buttons still acted on the first one.
void ServerCard::setHost(const QJsonObject &host)
{
    m_host = host;
    m_title->setText(titleOf(host));
    m_loadCard->setHost(host);
}

void ServerCard::setLive(bool live)
{
    m_loadCard->setLive(live);
}

void ServerCard::setTicked(bool ticked)
{
    m_tick->setValue(ticked);
}

bool ServerCard::isTicked() const
{
    return m_tick->value();
}

// Searches all descendants by object name, for example "editButton", and returns null when no tool
// button has that name.
QToolButton *ServerCard::button(const QString &objectName) const
{
    return findChild<QToolButton *>(objectName);
}
