/*
 * Builds widgets for the detail pages and returns them without a parent; the caller connects the
 * button and places the parts.
 */
#include "codes/ui/detail_page_parts.h"

#include "codes/ui/ad_codes_icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>

namespace DetailPageParts {

QPushButton *saveButton(const QString &tooltip)
{
    auto *button = new QPushButton(adCodesIcon(QStringLiteral("save"), Qt::white), QStringLiteral("保存"));
    button->setObjectName(QStringLiteral("saveButton"));
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QScrollArea *editingScroll(const QString &objectName)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    // The content follows the viewport's width, as no horizontal bar could reveal a wider one.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QWidget *twoColumns(const QString &objectName, QWidget *editing, QWidget *sites)
{
    auto *body = new QWidget;
    body->setObjectName(objectName);
    auto *columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    // Stretch 3 to 1: a body 1200 wide gives 900 to editing and 300 to the sites, as far as their
    // minimum widths allow.
    columns->addWidget(editing, 3);
    columns->addWidget(sites, 1);
    return body;
}

} // namespace DetailPageParts
