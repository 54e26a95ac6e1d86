#pragma once

#include "writing/publish_task_status.h"

#include <QJsonObject>
#include <QWidget>

#include <functional>

class BorderedBox;
class LabelledCheckbox;
class QLabel;
class QToolButton;
class TaskSpinner;
class TextLabel;

// What a publishing task card asks its page to do, each given the task's id.
struct PublishTaskCardActions
{
    std::function<void(qint64 id, bool ticked)> onTick;
    std::function<void(qint64 id)> onOpen;      // the card: the article in the editor
    std::function<void(qint64 id)> onGroup;     // the group link
    std::function<void(qint64 id)> onRetry;     // the buttons of a failed task
    std::function<void(qint64 id)> onDraft;
    std::function<void(qint64 id)> onDelete;
};

// One publishing task: a tick box at the left; the article's title in bold with the task's
// group as a small link; the target website and the time it is due; and its status line (the
// spinner, error or done icon with the message, or the option tags while there is none; an
// error message can be copied and offers retry, back to drafts and delete).
class PublishTaskCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PublishTaskCard)

public:
    PublishTaskCard(const QJsonObject &task, PublishTaskCardActions actions, QWidget *parent = nullptr);

    qint64 taskId() const { return m_id; }
    void setTask(const QJsonObject &task, const PublishTaskStatus &status);
    void setTicked(bool ticked);
    const PublishTaskStatus &status() const { return m_status; }

private:
    qint64 m_id = 0;
    PublishTaskCardActions m_actions;
    PublishTaskStatus m_status;
    QString m_message;
    BorderedBox *m_box = nullptr;
    LabelledCheckbox *m_tick = nullptr;
    TextLabel *m_title = nullptr;
    TextLabel *m_group = nullptr;
    TextLabel *m_target = nullptr;
    TextLabel *m_time = nullptr;
    TaskSpinner *m_spinner = nullptr;
    QLabel *m_icon = nullptr;
    TextLabel *m_messageText = nullptr;
    QWidget *m_tags = nullptr;
    QWidget *m_buttons = nullptr;
};
