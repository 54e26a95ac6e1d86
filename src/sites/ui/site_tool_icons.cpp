/*
 * Builds a resource path from the name and tints that SVG.
 */
#include "sites/ui/site_tool_icons.h"

#include "common/pictures/icons.h"

QIcon siteToolIcon(const QString &name, const QColor &color)
{
    return tintedSvgIcon(QStringLiteral(":/sitetools/site_tool_icons/") + name + QStringLiteral(".svg"), color);
}
