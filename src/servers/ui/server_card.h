#pragma once

#include <QJsonObject>
#include <QWidget>

#include <functional>

class HostLoadCard;
class LabelledCheckbox;
class QToolButton;
class TextLabel;

// What a server card hands back to its screen, each with the card's server id.
struct ServerCardActions
{
    std::function<void(qint64 id, bool ticked)> onTick;
    std::function<void(qint64 id)> onPanel;   // "访问宝塔面板"
    std::function<void(qint64 id)> onProtect; // "一键防爆破"
    std::function<void(qint64 id)> onEdit;    // "编辑"
    std::function<void(qint64 id)> onDelete;  // "删除"
    std::function<void(qint64 id)> onOpen;    // a tap anywhere else on the card
    // False while the pointer is over the load card's log, true once it leaves.
    std::function<void(bool listScrolls)> onLogHover;
};

// One server of the servers screen: its tick box and title (alias, else the address), the four
// action buttons, and below them the server's live load.
class ServerCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerCard)

public:
    ServerCard(const QJsonObject &host, ServerCardActions actions, QWidget *parent = nullptr);

    qint64 hostId() const { return m_id; }
    const QJsonObject &host() const { return m_host; }
    // The record the card shows (the same server, maybe edited).
    void setHost(const QJsonObject &host);
    void setTicked(bool ticked);
    bool isTicked() const;
    // alias when it is not empty, else name.
    static QString titleOf(const QJsonObject &host);

    HostLoadCard *loadCard() const { return m_loadCard; }
    // Whether the card keeps its live load connection (cards far out of view drop it).
    void setLive(bool live);

    LabelledCheckbox *tickBox() const { return m_tick; }
    QToolButton *button(const QString &objectName) const;

private:
    qint64 m_id;
    QJsonObject m_host;
    ServerCardActions m_actions;
    LabelledCheckbox *m_tick = nullptr;
    TextLabel *m_title = nullptr;
    HostLoadCard *m_loadCard = nullptr;
};
