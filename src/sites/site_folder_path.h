#pragma once

#include <QList>
#include <QString>

// The file browser's folders: paths on the server joined with "/" and no other
// normalisation, and the path bar under the header.
namespace SiteFolderPath {

// One piece of the path bar after the home icon (each drawn behind " / ").
struct Piece
{
    QString name;
    QString path;  // the folder a tap loads (the running path up to this piece)
    bool tappable; // false only for the last piece of the path (drawn grey)
    bool operator==(const Piece &) const = default;
};

// The folder a double tap on a folder's row opens: current + "/" + name.
QString join(const QString &current, const QString &name);
// The bar shows while the current path is not empty and differs from the website's root.
bool showsBar(const QString &current, const QString &root);
// The pieces of the current path below the root: the first occurrence of root is removed, the
// rest split at "/" and empty pieces skipped; the split's last piece is not tappable (so a path
// ending in "/" has no grey piece).
QList<Piece> pieces(const QString &current, const QString &root);

} // namespace SiteFolderPath
