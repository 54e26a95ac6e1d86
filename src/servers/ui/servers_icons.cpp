/*
 * Builds the resource path from the name, then tints that SVG.
 */
#include "servers/ui/servers_icons.h"

#include "common/pictures/icons.h"

QIcon serversIcon(const QString &name, const QColor &color)
{
    return tintedSvgIcon(QStringLiteral(":/servers/icons/") + name + QStringLiteral(".svg"), color);
}
