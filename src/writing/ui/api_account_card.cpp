/*
 * Draws an API account as a card of fixed size, using texts and sizes worked out by
 * ApiAccountCardState. A configured account gets icon buttons; any other gets a cover over the
 * whole card that acts as one large button. The cover is a plain QWidget, so the card paints it
 * and handles its clicks through an event filter.
 */
#include "writing/ui/api_account_card.h"

#include "base/json_read.h"
#include "common/pictures/icons.h"
#include "common/style/style.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kRadius = 4;
} // namespace

ApiAccountCard::ApiAccountCard(const QJsonObject &account, Actions actions, QWidget *parent)
    : QWidget(parent), m_state(ApiAccountCardState::of(account)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("apiAccountCard"));
    setProperty("accountId", JsonRead::integer(account.value(QStringLiteral("id")), 0));
    setFixedSize(m_state.width, m_state.height);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 12, 10, 12);
    layout->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    auto *title = new TextLabel(m_state.title);
    title->setObjectName(QStringLiteral("apiCardTitle"));
    title->setTextRole(QStringLiteral("apiCardTitle"));
    title->setColor(Style::text87);
    title->setMaxLines(1);
    texts->addWidget(title);
    TextLabel *first = UiHelpers::plainText(m_state.firstLine, {}, 1);
    first->setObjectName(QStringLiteral("apiCardFirstLine"));
    texts->addWidget(first);
    TextLabel *second = UiHelpers::plainText(m_state.secondLine, {}, 1);
    second->setObjectName(QStringLiteral("apiCardSecondLine"));
    texts->addWidget(second);
    texts->addStretch(1);
    layout->addLayout(texts, 1);

    // This branch returns early, so m_cover stays null on a configured card; resizeEvent relies on
    // that to tell the two forms apart.
    if (m_state.configured) {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(15);
        // Only an account of the Key kind can be added to from its card; the edit button is there
        // for each configured one.
        if (m_state.kind == ApiAccountCardState::Kind::Key) {
            QToolButton *add = UiHelpers::smallIconButton(
                commonIcon(QStringLiteral("add"), Style::indigo), [this] { m_actions.onAdd(); },
                QStringLiteral("新增"), 26, 18);
            add->setObjectName(QStringLiteral("apiCardAddButton"));
            buttons->addWidget(add);
        }
        QToolButton *edit = UiHelpers::smallIconButton(
            commonIcon(QStringLiteral("edit"), Style::indigo), [this] { m_actions.onEdit(); },
            QStringLiteral("编辑"), 26, 18);
        edit->setObjectName(QStringLiteral("apiCardEditButton"));
        buttons->addWidget(edit);
        layout->addLayout(buttons);
        layout->setAlignment(buttons, Qt::AlignTop);
        return;
    }

    // A child of the card but not part of its layout, so it can lie over the texts. Its geometry
    // therefore has to be set by hand, here and in resizeEvent.
    m_cover = new QWidget(this);
    m_cover->setObjectName(QStringLiteral("apiCardCover"));
    m_cover->setCursor(Qt::PointingHandCursor);
    m_cover->installEventFilter(this);
    auto *coverLayout = new QVBoxLayout(m_cover);
    auto *coverText = new TextLabel(QStringLiteral("点击设置") + JsonRead::text(account.value(QStringLiteral("name"))));
    coverText->setObjectName(QStringLiteral("apiCardCoverText"));
    coverText->setTextRole(QStringLiteral("apiCardCover"));
    coverText->setColor(Qt::white);
    coverText->setMaxLines(1);
    coverText->setAlignment(Qt::AlignCenter);
    // Lets clicks on the words through to the cover, where the event filter sees them.
    coverText->setAttribute(Qt::WA_TransparentForMouseEvents);
    coverLayout->addWidget(coverText, 0, Qt::AlignCenter);
    m_cover->setGeometry(rect());
    m_cover->raise();
}

void ApiAccountCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_cover)
        m_cover->setGeometry(rect());
}

void ApiAccountCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Style::boxBorderGrey, 1));
    painter.setBrush(Style::surface);
    // A pen 1 wide is centred on the outline. Moving each edge in by half a pixel keeps the border
    // inside: at width 100 the outline runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

bool ApiAccountCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_cover)
        return QWidget::eventFilter(watched, event);
    // Returning true replaces the cover's own painting. Its text is a child widget with paint
    // events of its own, so it still appears on top.
    if (event->type() == QEvent::Paint) {
        QPainter painter(m_cover);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Style::buildingCover);
        painter.drawRoundedRect(m_cover->rect(), kRadius, kRadius);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The action runs on release, and only for the left button with the pointer still over the
        // cover; dragging off before letting go cancels it.
        if (mouse->button() == Qt::LeftButton && m_cover->rect().contains(mouse->position().toPoint()) &&
            m_actions.onCover)
            m_actions.onCover();
        return true;
    }
    // The press is consumed here so that it does not travel on to the card and the widgets behind
    // it.
    if (event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}
