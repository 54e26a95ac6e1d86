/*
 * Draws a named SVG from the writing resources in one colour.
 */
#include "writing/ui/writing_icons.h"

#include "common/pictures/icons.h"

QIcon writingIcon(const QString &name, const QColor &color)
{
    return tintedSvgIcon(QStringLiteral(":/writing/icons/") + name + QStringLiteral(".svg"), color);
}
