#include "common/icons.h"

#include <QHash>

QIcon commonIcon(const QString &name)
{
    // One icon per file for the whole run: the pixmaps Qt draws from an icon are cached under
    // that icon, so a new icon for every control would add cache entries with every screen.
    static QHash<QString, QIcon> icons;
    auto it = icons.find(name);
    if (it == icons.end())
        it = icons.insert(name, QIcon(QStringLiteral(":/common/icons/") + name + QStringLiteral(".svg")));
    return *it;
}
