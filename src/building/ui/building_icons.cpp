/*
 * Loads the named SVG from the Qt resources and tints it.
 */
#include "building/ui/building_icons.h"

#include "common/pictures/icons.h"

QIcon buildingIcon(const QString &name, const QColor &color)
{
    return tintedSvgIcon(QStringLiteral(":/building/images/") + name + QStringLiteral(".svg"), color);
}
