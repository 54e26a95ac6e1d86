/*
 * Maps an icon name to its SVG resource, tinted as asked.
 */
#include "sites/ui/sites_icons.h"

#include "common/pictures/icons.h"

QIcon sitesIcon(const QString &name, const QColor &color)
{
    return tintedSvgIcon(QStringLiteral(":/sites/icons/") + name + QStringLiteral(".svg"), color);
}
