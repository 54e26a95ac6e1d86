/*
 * Shows one package as a tappable tile with picture, name, version badge and an optional delete
 * button. setPackage fills the tile and can be called again to reuse it for another package. Badge
 * and button are children of the picture outside any layout, so placeCorners positions them after
 * a resize or a badge change.
 */
#include "building/ui/package_tile.h"

#include "base/json_read.h"
#include "building/package_rules.h"
#include "building/ui/building_icons.h"
#include "common/pictures/package_picture.h"
#include "common/pictures/icons.h"
#include "common/style/text_label.h"

#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

PackageTile::PackageTile(const QJsonObject &package, std::function<void()> onTap, std::function<void()> onDelete,
                         QWidget *parent)
    : QWidget(parent), m_package(package), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("packageTile"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    m_picture = new PackagePicture(QString());
    column->addWidget(m_picture, 1);
    m_name = new TextLabel;
    m_name->setObjectName(QStringLiteral("packageName"));
    m_name->setTextRole(QStringLiteral("bold"));
    m_name->setColor(Style::text87);
    m_name->setMaxLines(2);
    m_name->setFixedHeight(40);
    column->addWidget(m_name);
    // Writes to the picture and the name label, so both must exist by now.
    setPackage(package);
    if (onDelete) {
        // Lies on top of the picture and takes its own left clicks, so deleting does not also
        // count as a tap on the tile.
        m_delete = new QToolButton(m_picture);
        m_delete->setObjectName(QStringLiteral("deletePackageButton"));
        m_delete->setIcon(commonIcon(QStringLiteral("delete"), Qt::white));
        m_delete->setIconSize(QSize(16, 16));
        m_delete->setFixedSize(26, 26);
        m_delete->setToolTip(QStringLiteral("删除"));
        m_delete->setCursor(Qt::PointingHandCursor);
        connect(m_delete, &QToolButton::clicked, this, [onDelete] { onDelete(); });
    }
}

void PackageTile::setPackage(const QJsonObject &package)
{
    m_package = package;
    m_picture->setAddress(JsonRead::text(package.value(QStringLiteral("image"))));
    m_name->setText(JsonRead::text(package.value(QStringLiteral("name"))));
    const QString badge = SitePackages::versionBadge(package);
    // A badge left from an earlier package is hidden and kept for reuse.
    if (badge.isEmpty()) {
        if (m_badge)
            m_badge->hide();
        return;
    }
    if (!m_badge) {
        m_badge = new TextLabel(QString(), m_picture);
        m_badge->setObjectName(QStringLiteral("versionBadge"));
        m_badge->setTextRole(QStringLiteral("small"));
        m_badge->setMaxLines(1);
        m_badge->setColor(Qt::white);
        m_badge->setAttribute(Qt::WA_StyledBackground);
    }
    m_badge->setText(badge);
    // A child added to a visible parent stays hidden until shown, and placeCorners skips a hidden
    // badge, so this comes first.
    m_badge->show();
    placeCorners();
}

void PackageTile::setTapAction(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
}

TextLabel *PackageTile::badge() const
{
    // Uses isHidden because isVisible would also be false while the tile's window is not yet
    // shown.
    return m_badge && !m_badge->isHidden() ? m_badge : nullptr;
}

void PackageTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCorners();
}

void PackageTile::placeCorners()
{
    if (m_badge && !m_badge->isHidden()) {
        // Adds 12 pixels of room to the text but never exceeds the picture: a hint of 30 in a
        // picture 140 wide gives a badge of 42 at x = 98.
        const int width = std::min(m_badge->sizeHint().width() + 12, m_picture->width());
        m_badge->setGeometry(m_picture->width() - width, 0, width, 20);
        m_badge->raise();
    }
    if (m_delete) {
        m_delete->move(4, 4);
        m_delete->raise();
    }
}

void PackageTile::mousePressEvent(QMouseEvent *event)
{
    // An ignored press would pass to the parent, and the release would then go there instead of
    // here.
    event->accept();
}

void PackageTile::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // The release arrives here even when the pointer has left the tile, so the position check lets
    // the user cancel by dragging away. Calling an empty std::function would throw, hence the last
    // test.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}
