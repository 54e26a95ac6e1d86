/*
 * Accepts files dropped on a home screen tile and shows the drag state. The drop filter created in
 * the constructor reports a drag's start and end to setDragging and hands dropped files to the
 * caller's callback, so the tile itself never looks at the URLs. The help button exists only with
 * a help callback and stays outside the layout, which is why resizeEvent places it.
 */
#include "building/ui/package_drop_tile.h"

#include "building/ui/building_icons.h"
#include "common/forms/file_drop_filter.h"
#include "common/style/text_label.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 64;
const QColor kIconIdle{0xBD, 0xBD, 0xBD};
const QColor kIconActive{0x75, 0x75, 0x75};
} // namespace

PackageDropTile::PackageDropTile(std::function<void(const QList<QUrl> &)> onDrop,
                                 std::function<void()> onHelp, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("packageDropTile"));
    // A plain QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The import may replace this tile: it runs after the drop has been answered.
    new FileDropFilter(
        this, [this](bool dragging) { setDragging(dragging); }, std::move(onDrop));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    column->addStretch(1);
    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("dropIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_text = new TextLabel(QStringLiteral("将站包拖到此处"));
    m_text->setObjectName(QStringLiteral("dropText"));
    m_text->setTextRole(QStringLiteral("plain"));
    m_text->setMaxLines(1);
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text);
    column->addStretch(1);
    if (onHelp) {
        m_help = new QToolButton(this);
        m_help->setObjectName(QStringLiteral("packageHelpButton"));
        m_help->setIcon(buildingIcon(QStringLiteral("help"), Style::grey));
        m_help->setIconSize(QSize(18, 18));
        m_help->setFixedSize(24, 24);
        m_help->setToolTip(QStringLiteral("点击查看如何制作站包"));
        m_help->setCursor(Qt::PointingHandCursor);
        connect(m_help, &QToolButton::clicked, this, [onHelp] { onHelp(); });
    }
    // Gives the icon its first pixmap and the text its first colour, so it must come after both
    // labels are created.
    setDragging(false);
}

// The style sheet can select on the "dragging" property, but Qt does not re-evaluate its rules
// when a dynamic property changes; unpolish and polish force that.
void PackageDropTile::setDragging(bool dragging)
{
    m_dragging = dragging;
    m_icon->setPixmap(buildingIcon(QStringLiteral("package_drop"), dragging ? kIconActive : kIconIdle)
                          .pixmap(kIconSize, kIconSize));
    m_text->setColor(dragging ? Style::indigoAccent : Style::grey);
    setProperty("dragging", dragging);
    style()->unpolish(this);
    style()->polish(this);
}

void PackageDropTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps a 6 pixel gap to the top right: in a tile 200 wide the 24 pixel button goes to x =
    // 170.
    if (m_help)
        m_help->move(width() - m_help->width() - 6, 6);
}
