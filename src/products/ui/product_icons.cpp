/*
 * Loads a product icon by name from the SVG resources, tinted.
 */
#include "products/ui/product_icons.h"

#include "common/pictures/icons.h"

QIcon productIcon(const QString &name, const QColor &color)
{
    return tintedSvgIcon(QStringLiteral(":/producticons/icons/") + name + QStringLiteral(".svg"), color);
}
