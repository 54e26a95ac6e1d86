#pragma once

#include "writing/api_account_card_state.h"

#include <QJsonObject>
#include <QWidget>

#include <functional>

class QToolButton;
class TextLabel;

// One account on the accounts page: its title and two lines of credentials. A configured card
// has an edit button (and, as a key card, an add button before it) in its top right corner; a
// card that is not configured is covered whole by a dark layer "点击设置" + name that opens it.
class ApiAccountCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiAccountCard)

public:
    struct Actions
    {
        std::function<void()> onAdd;
        std::function<void()> onEdit;
        std::function<void()> onCover;
    };

    ApiAccountCard(const QJsonObject &account, Actions actions, QWidget *parent = nullptr);

    const ApiAccountCardState &state() const { return m_state; }
    QWidget *cover() const { return m_cover; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ApiAccountCardState m_state;
    Actions m_actions;
    QWidget *m_cover = nullptr;
};
