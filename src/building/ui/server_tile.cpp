/*
 * Builds a tile from a host's JSON record and passes on two separate actions: a click on the check
 * box goes to onCheck with the new state, a left click on the tile to onTap. The labels are filled
 * once in the constructor; afterwards only the ticked state changes, through setTicked.
 */
#include "building/ui/server_tile.h"

#include "base/json_read.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

ServerTile::ServerTile(const QJsonObject &host, std::function<void(bool checked)> onCheck,
                       std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_hostId(JsonRead::integer(host.value(QStringLiteral("id")), 0)), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("serverTile"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);
    const QString name = JsonRead::text(host.value(QStringLiteral("name")));
    QString alias = JsonRead::text(host.value(QStringLiteral("alias")));
    // Without an alias the title shows the host name, which also appears in the address line
    // below.
    if (alias.isEmpty())
        alias = name;
    m_box = new QCheckBox;
    m_box->setObjectName(QStringLiteral("serverTickBox"));
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(m_box);
    TextLabel *title = UiHelpers::boldText(alias);
    title->setObjectName(QStringLiteral("serverTileName"));
    top->addWidget(title, 1);
    layout->addLayout(top);
    TextLabel *address = UiHelpers::smallWrapText(QStringLiteral("主机：") + name + u':' +
                                                  JsonRead::text(host.value(QStringLiteral("port"))), {}, 1);
    address->setObjectName(QStringLiteral("serverTileAddress"));
    layout->addWidget(address);
    TextLabel *machine =
        UiHelpers::smallWrapText(QStringLiteral("CPU：") + JsonRead::text(host.value(QStringLiteral("cpu"))) +
                                     QStringLiteral("核  内存：") + JsonRead::text(host.value(QStringLiteral("mem"))) +
                                     u'G',
                                 {}, 1);
    machine->setObjectName(QStringLiteral("serverTileMachine"));
    layout->addWidget(machine);
    layout->addStretch(1);
    // Unlike toggled, clicked is emitted only when the user operates the box, so setTicked never
    // comes back through onCheck. The callback is called without a test and must not be empty.
    connect(m_box, &QCheckBox::clicked, this, [onCheck = std::move(onCheck)](bool checked) { onCheck(checked); });
}

void ServerTile::setTicked(bool ticked)
{
    // Keeps the box silent while code, not the user, changes it.
    const QSignalBlocker block(m_box);
    m_box->setChecked(ticked);
    // The property lets the style sheet tell ticked tiles apart; the style has to be applied again
    // for the change to show.
    setProperty("ticked", ticked);
    style()->unpolish(this);
    style()->polish(this);
}

void ServerTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the tile cancels the tap, and an empty onTap is allowed. The base handler
    // still runs after the callback, so the callback must not delete the tile directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}
