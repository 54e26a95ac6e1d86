/*
 * Shows the version under its caption and tells one press from two with a one-shot timer. The
 * first press starts it; a double click stops it and emits pressedTwice, otherwise its timeout
 * emits pressedOnce.
 */
#include "frame/version_tag.h"

#include "common/style/style.h"
#include "common/style/text_label.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
TextLabel *railText(const QString &text, const QString &name)
{
    auto *label = new TextLabel(text);
    label->setObjectName(name);
    label->setTextRole(QStringLiteral("railSmall"));
    label->setColor(Style::railText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setMaxLines(1);
    return label;
}
} // namespace

VersionTag::VersionTag(const QString &versionText, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("versionTag"));
    setAttribute(Qt::WA_StyledBackground);
    setToolTip(QStringLiteral("双击可清理软件缓存"));
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->setSpacing(0);
    layout->addWidget(railText(QStringLiteral("版本号"), QStringLiteral("versionCaption")));
    layout->addWidget(railText(versionText, QStringLiteral("versionText")));

    m_single.setSingleShot(true);
    // A shorter interval could run out before the second press, and one double press would then
    // emit both signals.
    m_single.setInterval(QApplication::doubleClickInterval());
    connect(&m_single, &QTimer::timeout, this, &VersionTag::pressedOnce);
}

void VersionTag::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    // Wait whether a second press makes it a double press.
    if (!m_single.isActive())
        m_single.start();
}

// Qt delivers a double click as press, release, double click, release. The second press therefore
// arrives here, while the timer started by the first is still running.
void VersionTag::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    event->accept();
    m_single.stop();
    emit pressedTwice();
}
