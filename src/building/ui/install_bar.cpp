/*
 * Lays out a button and an initially empty count text in one row; it connects no click itself, so
 * the owning screen does that through the accessors.
 */
#include "building/ui/install_bar.h"

#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QPushButton>

InstallBar::InstallBar(const QString &buttonText, QWidget *parent)
    : QWidget(parent), m_button(new QPushButton(buttonText)), m_count(UiHelpers::plainText(QString(), {}, 1))
{
    setObjectName(QStringLiteral("installBottomBar"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 8, 15, 8);
    layout->setSpacing(12);
    m_button->setObjectName(QStringLiteral("installButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_button);
    m_count->setObjectName(QStringLiteral("installCount"));
    // The stretch gives the text the spare width.
    layout->addWidget(m_count, 1);
}
