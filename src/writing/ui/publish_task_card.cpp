/*
 * Draws one publishing task as a card and passes the user's clicks to callbacks together with the
 * task's id. The constructor builds the widgets once and ends in setTask, which can be called
 * again to show another task or a new status in the same card. Handlers read m_id when they fire,
 * so after a rebind they act on the task now shown. The tick is separate from the task data:
 * setTicked shows it, and clicks only report the wanted value through onTick.
 */
#include "writing/ui/publish_task_card.h"

#include "base/json_read.h"
#include "common/style/bordered_box.h"
#include "common/dialogs/dialog_parts.h"
#include "common/pictures/icons.h"
#include "common/forms/labelled_checkbox.h"
#include "common/lists/record_list.h"
#include "common/style/tap_area.h"
#include "common/overlay/task_spinner.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "writing/ui/writing_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor kTagGreen{0x2E, 0x9D, 0x4F};
const QColor kDoneGreen{0x4C, 0xAF, 0x50};
constexpr int kIconSize = 14;

TextLabel *tagLabel(const QString &text)
{
    auto *tag = new TextLabel(text);
    tag->setObjectName(QStringLiteral("taskTag"));
    tag->setTextRole(QStringLiteral("small"));
    tag->setColor(kTagGreen);
    tag->setMaxLines(1);
    tag->setContentsMargins(5, 1, 5, 1);
    // Lets the label paint a background from a style sheet, which can address it by its object
    // name.
    tag->setAttribute(Qt::WA_StyledBackground);
    return tag;
}
} // namespace

// The callbacks are moved into m_actions before the body runs, so the body must use m_actions; the
// parameter is left in a moved-from state.
PublishTaskCard::PublishTaskCard(const QJsonObject &task, PublishTaskCardActions actions, QWidget *parent)
    : QWidget(parent), m_id(RecordList::idOf(task)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("publishTaskCard"));
    // Every action goes to the task the card shows at the moment (the card may be rebound).

    auto *content = new TapArea([this] {
        // Callbacks are optional. Calling an empty std::function throws std::bad_function_call,
        // hence the test before each call in these handlers.
        if (m_actions.onOpen)
            m_actions.onOpen(m_id);
    });
    content->setObjectName(QStringLiteral("taskOpenArea"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(0);
    // The area around the box ticks too.
    m_tick = new LabelledCheckbox({.onChange =
                                       [this](bool on) {
                                           if (m_actions.onTick)
                                               m_actions.onTick(m_id, on);
                                       },
                                   .followsEveryUpdate = true});
    m_tick->setObjectName(QStringLiteral("taskTick"));
    auto *tickArea = new TapArea([this] {
        if (m_actions.onTick)
            m_actions.onTick(m_id, !m_tick->value());
    });
    tickArea->setObjectName(QStringLiteral("taskTickArea"));
    auto *tickLayout = new QHBoxLayout(tickArea);
    tickLayout->setContentsMargins(12, 0, 12, 0);
    tickLayout->addWidget(m_tick);
    row->addWidget(tickArea);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 10, 0, 8);
    column->setSpacing(5);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = UiHelpers::boldText(QString());
    m_title->setObjectName(QStringLiteral("taskArticleTitle"));
    // The title lets clicks through to the open area behind it, as the target and time labels
    // below do. The group link keeps its clicks because it has its own action.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(m_title, 0);
    m_group = UiHelpers::smallWrapText(
        QString(),
        [this] {
            if (m_actions.onGroup)
                m_actions.onGroup(m_id);
        },
        1, Style::indigoAccent);
    m_group->setObjectName(QStringLiteral("taskGroupLink"));
    titleRow->addWidget(m_group, 0);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    auto *facts = new QHBoxLayout;
    facts->setSpacing(20);
    m_target = UiHelpers::smallWrapText(QString(), {}, 1);
    m_target->setObjectName(QStringLiteral("taskTarget"));
    m_target->setAttribute(Qt::WA_TransparentForMouseEvents);
    facts->addWidget(m_target);
    m_time = UiHelpers::smallWrapText(QString(), {}, 1);
    m_time->setObjectName(QStringLiteral("taskTime"));
    m_time->setAttribute(Qt::WA_TransparentForMouseEvents);
    facts->addWidget(m_time);
    facts->addStretch(1);
    column->addLayout(facts);

    auto *status = new QHBoxLayout;
    status->setSpacing(5);
    // The spinner and the icon label stand side by side at the same size, and setTask shows at
    // most one of them, so the message after them starts at the same place in either case.
    m_spinner = new TaskSpinner(kIconSize);
    m_spinner->setObjectName(QStringLiteral("taskSpinner"));
    status->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("taskIcon"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    status->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_messageText = UiHelpers::smallWrapText(QString(), {}, 1);
    m_messageText->setObjectName(QStringLiteral("taskMessage"));
    status->addWidget(m_messageText, 0, Qt::AlignVCenter);
    m_tags = new QWidget;
    m_tags->setObjectName(QStringLiteral("taskTags"));
    auto *tags = new QHBoxLayout(m_tags);
    tags->setContentsMargins(0, 0, 0, 0);
    tags->setSpacing(6);
    status->addWidget(m_tags, 0, Qt::AlignVCenter);
    m_buttons = new QWidget;
    m_buttons->setObjectName(QStringLiteral("taskFailureButtons"));
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(6, 0, 0, 0);
    buttons->setSpacing(4);
    const auto button = [&](const QIcon &icon, const QString &tooltip, const QString &name,
                            const std::function<void(qint64)> &action) {
        QToolButton *tool = UiHelpers::smallIconButton(
            icon,
            [this, action] {
                if (action)
                    action(m_id);
            },
            tooltip, 20, 16);
        tool->setObjectName(name);
        buttons->addWidget(tool);
    };
    button(writingIcon(QStringLiteral("retry"), Style::indigoAccent), QStringLiteral("重试"),
           QStringLiteral("taskRetryButton"), m_actions.onRetry);
    button(writingIcon(QStringLiteral("draft"), Style::indigoAccent), QStringLiteral("放回草稿"),
           QStringLiteral("taskDraftButton"), m_actions.onDraft);
    button(commonIcon(QStringLiteral("delete"), Style::redAccent), QStringLiteral("删除任务"),
           QStringLiteral("taskDeleteButton"), m_actions.onDelete);
    status->addWidget(m_buttons, 0, Qt::AlignVCenter);
    status->addStretch(1);
    column->addLayout(status);
    column->addStretch(1);
    row->addLayout(column, 1);

    m_box = new BorderedBox(content, 0.5);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    // Comes last because setTask writes to all the labels, icons and containers made above. The
    // status stays at its default until setTask is called with a real one.
    setTask(task, {});
}

// Sets or clears each part that depends on the task, since the card may have shown another one
// before. The tick is not touched, so a caller that rebinds the card must also call setTicked.
void PublishTaskCard::setTask(const QJsonObject &task, const PublishTaskStatus &status)
{
    m_id = RecordList::idOf(task);
    setProperty("taskId", m_id);
    m_status = status;
    m_title->setText(JsonRead::text(task.value(QStringLiteral("article_title"))));
    m_group->setText(JsonRead::text(task.value(QStringLiteral("title"))));
    m_target->setText(QStringLiteral("发布至：") + JsonRead::text(task.value(QStringLiteral("web_domain"))));
    m_time->setText(QStringLiteral("发布时间：") + JsonRead::text(task.value(QStringLiteral("send_time"))));

    using Icon = PublishTaskStatus::Icon;
    m_spinner->setVisible(status.icon == Icon::Spinner);
    // An icon value other than Spinner, Error or Done hides both widgets. The label may then still
    // hold an old pixmap, which does not matter while it is hidden.
    m_icon->setVisible(status.icon == Icon::Error || status.icon == Icon::Done);
    if (status.icon == Icon::Error)
        m_icon->setPixmap(writingIcon(QStringLiteral("error"), Style::redAccent).pixmap(kIconSize, kIconSize));
    else if (status.icon == Icon::Done)
        m_icon->setPixmap(writingIcon(QStringLiteral("done"), kDoneGreen).pixmap(kIconSize, kIconSize));
    m_icon->setProperty("statusIcon", status.icon == Icon::Error  ? QStringLiteral("error")
                                      : status.icon == Icon::Done ? QStringLiteral("done")
                                                                  : QString());

    // Kept as a member because the copy action runs later, when the status passed in may no longer
    // exist.
    m_message = status.message;
    m_messageText->setVisible(!status.message.isEmpty());
    m_messageText->setText(status.message);
    m_messageText->setColor(status.failed ? Style::redAccent : Style::grey);
    if (status.failed) {
        m_messageText->setTapAction([this] { DialogParts::copyText(m_message, QStringLiteral("已复制到粘贴板")); });
        m_messageText->setToolTip(QStringLiteral("点击复制错误信息"));
    } else {
        // Needed when a card goes from a failed task to another: without it the message would
        // still copy on a tap and still offer that in its tooltip.
        m_messageText->setTapAction({});
        m_messageText->setToolTip(QString());
    }
    m_buttons->setVisible(status.failed);

    QLayout *tags = m_tags->layout();
    // takeAt hands the layout item to the caller but leaves its widget alive under m_tags, so both
    // are deleted. Otherwise the old tags would stay on the card beside the new ones.
    while (QLayoutItem *item = tags->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &tag : status.tags)
        tags->addWidget(tagLabel(tag));
    // A message takes precedence over the tags. With two tags and no message both tags show; once
    // a message arrives they are still built but hidden.
    m_tags->setVisible(status.message.isEmpty() && !status.tags.isEmpty());
}

// Keeps the box and the card's border in step. The card stores no tick of its own besides the
// box's value, which the tick area reads back on its next click.
void PublishTaskCard::setTicked(bool ticked)
{
    m_tick->setValue(ticked);
    m_box->setSelected(ticked);
}
