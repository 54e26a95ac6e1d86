/*
 * Draws a named SVG of the batch icon resources in one colour.
 */
#include "sites/ui/batch_icons.h"

#include "common/pictures/icons.h"

QIcon batchIcon(const QString &name, const QColor &color)
{
    return tintedSvgIcon(QStringLiteral(":/batch/icons/") + name + QStringLiteral(".svg"), color);
}
