#pragma once

#include "base/request.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A dropped local file as the file part of a request: its bytes under its own file name (the
// last part of the path, QFileInfo::fileName()). None for a folder, a file that cannot be read,
// an empty file or one larger than maxBytes, so that no empty part is ever sent.
std::optional<FilePart> readLocalFilePart(const QString &path, const QByteArray &mediaType = "application/octet-stream",
                                          qint64 maxBytes = 64 * 1024 * 1024);
