/*
 * Names a picture's format by having Qt's image reader look at the bytes, and maps a short list of
 * suffixes to media types that also decides which formats are accepted.
 */
#include "picture_format.h"

#include <QBuffer>
#include <QImageReader>

namespace PictureFormat {

QString suffixOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QString format = QString::fromLatin1(reader.format()).toLower();
    if (format.isEmpty() || !reader.canRead())
        return {};
    // Qt reports "jpeg", which becomes "jpg" here. A format Qt can read but mediaType does not
    // list still gives an empty suffix.
    const QString suffix = format == QLatin1String("jpeg") ? QStringLiteral("jpg") : format;
    return mediaType(suffix).isEmpty() ? QString() : suffix;
}

QByteArray mediaType(const QString &suffix)
{
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QByteArrayLiteral("image/jpeg");
    for (const char *plain : {"png", "gif", "bmp", "webp"}) {
        if (suffix == QLatin1String(plain))
            return "image/" + QByteArray(plain);
    }
    return {};
}

} // namespace PictureFormat
