#include "common/icons.h"

QIcon commonIcon(const QString &name)
{
    return QIcon(QStringLiteral(":/common/icons/") + name + QStringLiteral(".svg"));
}
