#pragma once

#include <QByteArray>
#include <QString>

// The pictures the service keeps and serves (image library uploads, ad pictures): told by their
// bytes, never by the name they came with, and only formats a browser shows as a plain picture.
// SVG is not one of them: it may carry scripts, which a browser runs when it opens the file.
namespace PictureFormat {

// The suffix of the picture format the bytes hold ("png", "jpg", "gif", "bmp", "webp"), or empty
// when they hold none of them.
QString suffixOf(const QByteArray &bytes);
// The media type of a file with such a suffix ("image/png"; "jpeg" too, as older copies were
// named); empty for any other suffix.
QByteArray mediaType(const QString &suffix);

} // namespace PictureFormat
