/*
 * Builds one of two looks in the constructor, chosen by whether the address is empty, and keeps it
 * for the widget's life. Drag changes arrive through the drop filter and go to setDragging(),
 * which recolours what exists, while dropped files go straight to the callback.
 */
#include "codes/ui/ad_image_area.h"

#include "codes/ui/ad_codes_icons.h"
#include "common/forms/file_drop_filter.h"
#include "common/pictures/package_picture.h"
#include "common/style/text_label.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

AdImageArea::AdImageArea(const QString &address, const QString &hint,
                         std::function<void(const QList<QUrl> &)> onDrop, QWidget *parent)
    : QWidget(parent), m_address(address)
{
    setObjectName(QStringLiteral("adImageArea"));
    // A plain QWidget subclass paints no style sheet background or border without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(200, 150);
    new FileDropFilter(
        this, [this](bool dragging) { setDragging(dragging); }, std::move(onDrop));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The address is not changed later, so the pointers of the look not built stay null.
    if (address.isEmpty()) {
        m_empty = new QWidget;
        auto *column = new QVBoxLayout(m_empty);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(6);
        column->addStretch(1);
        m_icon = new QLabel;
        m_icon->setAlignment(Qt::AlignCenter);
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
        m_hint = new TextLabel(hint);
        m_hint->setObjectName(QStringLiteral("adImageHint"));
        m_hint->setTextRole(QStringLiteral("small"));
        m_hint->setAlignment(Qt::AlignCenter);
        column->addWidget(m_hint);
        column->addStretch(1);
        layout->addWidget(m_empty);
    } else {
        m_picture = new PackagePicture(address);
        m_picture->setObjectName(QStringLiteral("adPicture"));
        layout->addWidget(m_picture);
    }
    // This first call also gives the icon its pixmap, as none is set above.
    setDragging(false);
}

void AdImageArea::setDragging(bool dragging)
{
    m_dragging = dragging;
    const QColor color = dragging ? Style::indigoAccent : Style::grey;
    if (m_icon)
        m_icon->setPixmap(adCodesIcon(QStringLiteral("add_image"), color).pixmap(36, 36));
    if (m_hint)
        m_hint->setColor(color);
    setProperty("dragging", dragging);
    // Qt does not re-evaluate property selectors by itself when a property changes, so the style
    // is taken off and put on again.
    style()->unpolish(this);
    style()->polish(this);
}
