/*
 * Builds the card once with empty labels and leaves the content to setTask, which the constructor
 * calls last and which runs again whenever the card is given another task. Each setTask call
 * replaces the stored id, and the close button reads that id only when pressed, so a reused card
 * reports the task it shows now. The button belongs to no layout and is placed by hand on each
 * resize.
 */
#include "products/ui/product_task_card.h"

#include "base/json_read.h"
#include "common/style/bordered_box.h"
#include "common/pictures/icons.h"
#include "common/lists/record_list.h"
#include "common/overlay/task_spinner.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

ProductTaskCard::ProductTaskCard(const QJsonObject &task, std::function<void(qint64 id)> onClose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("productTaskCard"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // The right margin is wider than the left one to keep the text clear of the close button,
    // which floats over that corner.
    column->setContentsMargins(12, 10, 25, 10);
    column->setSpacing(6);
    m_title = UiHelpers::boldText(QString());
    m_title->setObjectName(QStringLiteral("taskTitle"));
    column->addWidget(m_title);

    m_prices = new QWidget;
    auto *prices = new QHBoxLayout(m_prices);
    prices->setContentsMargins(0, 0, 0, 0);
    prices->setSpacing(15);
    const auto fact = [&](const QString &name) {
        TextLabel *label = UiHelpers::smallWrapText(QString(), {}, 4);
        label->setObjectName(name);
        prices->addWidget(label);
        return label;
    };
    m_diff = fact(QStringLiteral("taskDiff"));
    m_rate = fact(QStringLiteral("taskRate"));
    m_repeat = fact(QStringLiteral("taskRepeat"));
    prices->addStretch(1);
    column->addWidget(m_prices);
    // Stands in for the price row on tasks that have none; setTask shows exactly one of the two.
    m_blank = new QWidget;
    m_blank->setFixedHeight(16);
    column->addWidget(m_blank);

    auto *progress = new QHBoxLayout;
    progress->setSpacing(5);
    progress->addWidget(new TaskSpinner(10), 0, Qt::AlignTop);
    m_message = UiHelpers::smallWrapText(QString(), {}, 4);
    m_message->setObjectName(QStringLiteral("taskMessage"));
    progress->addWidget(m_message, 1);
    column->addLayout(progress);
    column->addStretch(1);

    auto *card = new BorderedBox(content, 0.5);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);

    // The close button stops the task the card shows at the moment of the press.
    m_close = UiHelpers::smallIconButton(commonIcon(QStringLiteral("close"), Qt::white),
                                         [this, onClose] {
                                             // Calling an empty std::function would throw, so a
                                             // card without a handler ignores the press.
                                             if (onClose)
                                                 onClose(m_id);
                                         },
                                         QString(), 15, 11);
    m_close->setObjectName(QStringLiteral("taskCloseButton"));
    m_close->setParent(this);
    // The bordered box fills the whole widget, so the button has to lie above it to be seen and
    // pressed.
    m_close->raise();
    // Must come after every label exists, since it writes to all of them without checking for
    // null.
    setTask(task);
}

void ProductTaskCard::setTask(const QJsonObject &task)
{
    m_id = RecordList::idOf(task);
    setProperty("taskId", m_id);
    m_title->setText(JsonRead::text(task.value(QStringLiteral("title"))));
    // Any other type, or none, hides the price row; a card built from an empty object starts that
    // way.
    const bool publish = JsonRead::text(task.value(QStringLiteral("type"))) == QLatin1String("publish");
    m_prices->setVisible(publish);
    m_blank->setVisible(!publish);
    m_diff->setText(QStringLiteral("原价加：") + JsonRead::text(task.value(QStringLiteral("diff_price"))));
    m_rate->setText(QStringLiteral("原价乘：") + JsonRead::text(task.value(QStringLiteral("rate_price"))));
    // A missing repeat counts as 0 and reads "否"; a repeat of 1 reads "是".
    const bool repeats = JsonRead::number(task.value(QStringLiteral("repeat"))).value_or(0) > 0;
    m_repeat->setText(QStringLiteral("定时执行：") + (repeats ? QStringLiteral("是") : QStringLiteral("否")));
    m_message->setText(JsonRead::text(task.value(QStringLiteral("msg"))));
}

void ProductTaskCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // In the top right corner, 5 from the edges.
    m_close->move(width() - m_close->width() - 5, 5);
}
