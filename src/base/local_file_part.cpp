/*
 * Checks the size before opening the file and again after reading, so the limit also holds for a
 * file that grows in between.
 */
#include "base/local_file_part.h"

#include <QFile>
#include <QFileInfo>

std::optional<FilePart> readLocalFilePart(const QString &path, const QByteArray &mediaType, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() <= 0 || info.size() > maxBytes)
        return std::nullopt;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit is asked for, so that an oversized file shows itself.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return std::nullopt;
    return FilePart{.fileName = info.fileName(), .mediaType = mediaType, .bytes = std::move(bytes)};
}
