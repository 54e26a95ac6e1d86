/*
 * Builds the card once; setSite then switches it between two states: an empty message shows the
 * texts and links, while other text hides them under the cover and runs the spinner timer. The
 * cover is outside the card's layout, so setSite and resizeEvent both fit it to the card. Each
 * timer tick advances m_angle and asks for a repaint, which eventFilter turns into the dark layer
 * and the arc.
 */
#include "building/ui/ai_site_card.h"

#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kSpinnerSize = 22;
}

AiSiteCard::AiSiteCard(std::function<void()> onPreview, std::function<void()> onRebuild, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aiSiteCard"));
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(4);
    m_title = UiHelpers::boldText(QString());
    m_title->setObjectName(QStringLiteral("aiSiteTitle"));
    layout->addWidget(m_title);
    m_domain = UiHelpers::smallWrapText(QString(), {}, 2);
    m_domain->setObjectName(QStringLiteral("aiSiteDomain"));
    layout->addWidget(m_domain);
    layout->addStretch(1);
    m_links = new QWidget;
    auto *links = new QHBoxLayout(m_links);
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(10);
    links->addStretch(1);
    TextLabel *preview = UiHelpers::smallWrapText(QStringLiteral("预览"), std::move(onPreview), 1, Style::indigo);
    preview->setObjectName(QStringLiteral("aiPreviewLink"));
    links->addWidget(preview);
    TextLabel *rebuild = UiHelpers::smallWrapText(QStringLiteral("重构"), std::move(onRebuild), 1, Style::indigo);
    rebuild->setObjectName(QStringLiteral("aiRebuildLink"));
    links->addWidget(rebuild);
    layout->addWidget(m_links);
    // Hidden widgets normally give up their place in a layout; retaining the size keeps the card
    // from collapsing while the cover is up.
    for (QWidget *part : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_domain), m_links}) {
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
    }

    // The layer over the card while there is a message: spinner and text.
    m_cover = new QWidget(this);
    m_cover->setObjectName(QStringLiteral("aiSiteCover"));
    m_cover->installEventFilter(this);
    auto *coverLayout = new QVBoxLayout(m_cover);
    // The text starts below the spinner: 10 above it, 22 for the spinner and 6 of gap make 38
    // pixels.
    coverLayout->setContentsMargins(8, 10 + kSpinnerSize + 6, 8, 6);
    m_messageText = new TextLabel(QString());
    m_messageText->setObjectName(QStringLiteral("aiSiteMessage"));
    m_messageText->setTextRole(QStringLiteral("small"));
    m_messageText->setColor(Qt::white);
    m_messageText->setMaxLines(4);
    m_messageText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    coverLayout->addWidget(m_messageText, 1);
    m_cover->hide();
    m_spin.setInterval(80);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make one turn, 960 ms at 80 ms a step; the remainder keeps
        // the angle within 0 to 330.
        m_angle = (m_angle + 30) % 360;
        m_cover->update();
    });
}

void AiSiteCard::setSite(const QString &title, const QString &domain, const QString &message)
{
    m_title->setText(title);
    m_domain->setText(domain);
    m_message = message;
    m_messageText->setText(message);
    const bool covered = !message.isEmpty();
    // Under the cover the card's own texts make way for the spinner and the message, keeping
    // their places for when it goes.
    for (QWidget *part : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_domain), m_links})
        part->setVisible(!covered);
    m_cover->setGeometry(rect());
    m_cover->setVisible(covered);
    if (covered) {
        m_cover->raise();
        // Starting a running QTimer again restarts its interval, so frequent progress texts could
        // hold the spinner still.
        if (!m_spin.isActive())
            m_spin.start();
    } else {
        m_spin.stop();
    }
}

void AiSiteCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
}

bool AiSiteCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_cover || event->type() != QEvent::Paint)
        return QWidget::eventFilter(watched, event);
    QPainter painter(m_cover);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Style::buildingCover);
    painter.drawRoundedRect(m_cover->rect(), 4, 4);
    QPen pen(Qt::white, 2.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRect spinner((m_cover->width() - kSpinnerSize) / 2, 10, kSpinnerSize, kSpinnerSize);
    // QPainter counts in sixteenths of a degree, counter-clockwise, so the negated start turns the
    // arc clockwise. At m_angle 30 it starts at -480 and spans 4320, three quarters of a circle.
    painter.drawArc(spinner, -m_angle * 16, 270 * 16);
    // Ends the cover's own painting here; the message label is a child with its own paint event
    // and still appears on top.
    return true;
}
