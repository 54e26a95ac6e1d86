#pragma once

#include "base/backend_reply.h"
#include "base/request.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// ImageAlbum: an album of library images as album_list holds it: id, name, thumbnail (the path
// of its cover, served by the back-end; empty without one).
// LibraryImage: one image of an album as image_list holds it: id, path (served by the
// back-end), keywords (texts) and keyword_list (maps with name, as its tile shows them).

// image.album.search; reply album_list.
QCoro::Task<BackendReply> searchImageAlbums();
// image.album.save: name, album_id (0 for a new album); reply album.
QCoro::Task<BackendReply> saveImageAlbum(qint64 albumId, QString name);
// image.album.delete: the album with its images.
QCoro::Task<BackendReply> deleteImageAlbum(qint64 albumId);

// image.search: page (from 1), album_id (the albums to search; empty for all) and keywords
// (the search text split at single blanks); reply image_list and total.
QCoro::Task<BackendReply> searchImages(int page, QList<qint64> albumIds, QString keyword);
// image.keyword.set: image_id, keywords; reply image.
QCoro::Task<BackendReply> setImageKeywords(qint64 imageId, QStringList keywords);
// image.delete of one image.
QCoro::Task<BackendReply> deleteImage(qint64 imageId);
// image.upload: album_id and the picture as the file part "file"; reply image.
QCoro::Task<BackendReply> uploadImage(qint64 albumId, FilePart file);
