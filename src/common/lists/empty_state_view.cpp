/*
 * Stacks an icon, a title and a subtitle in a centred column. The labels hold the only copy of the
 * texts, so the setters and getters work on them directly, and the subtitle's label is shown only
 * while it has text.
 */
#include "common/lists/empty_state_view.h"

#include "common/pictures/icons.h"
#include "common/style/style.h"
#include "common/style/text_label.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyStateView::EmptyStateView(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(70);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("emptyIcon"));
    icon->setPixmap(commonIcon(QStringLiteral("empty")).pixmap(Style::emptyIconSize, Style::emptyIconSize));
    // An icon may give a smaller pixmap than asked for; the fixed size keeps the texts below in
    // place.
    icon->setFixedSize(Style::emptyIconSize, Style::emptyIconSize);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    m_title = new TextLabel(title, this);
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_title->setTextRole(QStringLiteral("emptyTitle"));
    m_title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title);
    m_subtitle = new TextLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("emptySubtitle"));
    m_subtitle->setTextRole(QStringLiteral("emptySubtitle"));
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setVisible(!subtitle.isEmpty());
    layout->addWidget(m_subtitle);
    // Spare height gathers here, so the column keeps its distance of 70 from the top however tall
    // the view grows.
    layout->addStretch(1);
}

void EmptyStateView::setTitle(const QString &title)
{
    m_title->setText(title);
}

void EmptyStateView::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    // A hidden label takes no room in the layout, and a later text that is not empty brings the
    // line back.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString EmptyStateView::title() const
{
    return m_title->text();
}

QString EmptyStateView::subtitle() const
{
    return m_subtitle->text();
}
