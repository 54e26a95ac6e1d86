/*
 * Builds folder paths with "/" and cuts the current path into the steps below a root folder.
 */
#include "sites/site_folder_path.h"

#include <QStringList>

namespace SiteFolderPath {

QString join(const QString &current, const QString &name)
{
    return current + u'/' + name;
}

bool showsBar(const QString &current, const QString &root)
{
    return !current.isEmpty() && current != root;
}

QList<Piece> pieces(const QString &current, const QString &root)
{
    QString relative = current;
    if (!root.isEmpty()) {
        const qsizetype at = relative.indexOf(root);
        if (at >= 0)
            relative.remove(at, root.size());
    }
    const QStringList parts = relative.split(u'/');
    QList<Piece> out;
    QString running = root;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Skips the empty parts that a leading or doubled "/" leaves behind.
        if (parts.at(i).isEmpty())
            continue;
        running += u'/' + parts.at(i);
        // With root "/www" and current "/www/a/b" the pieces are "a" with "/www/a" and true, then
        // "b" with "/www/a/b" and false: the flag is false for the last part.
        out.append(Piece{parts.at(i), running, i != parts.size() - 1});
    }
    return out;
}

} // namespace SiteFolderPath
