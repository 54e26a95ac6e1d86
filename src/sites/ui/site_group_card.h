#pragma once

#include <QJsonObject>
#include <QWidget>

#include <functional>

class QToolButton;
class TextLabel;

// What a group card hands back to its screen, each with the card's group id.
struct SiteGroupCardActions
{
    std::function<void(qint64 id)> onOpen;   // a tap on the card
    std::function<void(qint64 id)> onEdit;   // the menu's "编辑"
    std::function<void(qint64 id)> onDelete; // the menu's "删除"
};

// One group of the site groups screen: its name in bold and "站点数： " with its number of
// websites; groups above 1 also have a menu with "编辑" and "删除".
class SiteGroupCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteGroupCard)

public:
    SiteGroupCard(const QJsonObject &group, SiteGroupCardActions actions, QWidget *parent = nullptr);

    qint64 groupId() const { return m_id; }
    QString name() const;
    QString countText() const;
    // The menu button; none for a group that can be neither renamed nor deleted.
    QToolButton *menuButton() const { return m_menuButton; }

private:
    qint64 m_id;
    SiteGroupCardActions m_actions;
    TextLabel *m_name = nullptr;
    TextLabel *m_count = nullptr;
    QToolButton *m_menuButton = nullptr;
};
