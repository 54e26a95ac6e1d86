/*
 * Builds a tinted icon from the SVG resource of the given name.
 */
#include "articles/ui/article_icons.h"

#include "common/pictures/icons.h"

QIcon articleIcon(const QString &name, const QColor &color)
{
    return tintedSvgIcon(QStringLiteral(":/articles/icons/") + name + QStringLiteral(".svg"), color);
}
