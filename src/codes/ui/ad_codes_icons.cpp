/*
 * Builds the resource path from the name and tints that SVG.
 */
#include "codes/ui/ad_codes_icons.h"

#include "common/pictures/icons.h"

QIcon adCodesIcon(const QString &name, const QColor &color)
{
    return tintedSvgIcon(QStringLiteral(":/adcodes/icons/") + name + QStringLiteral(".svg"), color);
}
