/*
 * Each function packs its arguments into a Request whose "method" entry names the back-end
 * operation, awaits requestBackend and hands the reply on unexamined, so callers must check ok()
 * themselves. Arguments are taken by value because a coroutine can outlive the caller's variables
 * once it suspends.
 */
#include "articles/image_requests.h"

#include "articles/article_filter.h"
#include "base/backend_link.h"
#include "base/selection_state.h"

QCoro::Task<BackendReply> searchImageAlbums()
{
    Request request{{"method", "image.album.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveImageAlbum(qint64 albumId, QString name)
{
    Request request{{"method", "image.album.save"}, {"name", name}, {"album_id", albumId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteImageAlbum(qint64 albumId)
{
    Request request{{"method", "image.album.delete"}, {"album_id", albumId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchImages(int page, QList<qint64> albumIds, QString keyword)
{
    // The album ids and the search text are converted to request lists here, so callers pass plain
    // values. An empty album list is still sent and means no restriction to particular albums.
    Request request{
        {"method", "image.search"},
        {"page", page},
        {"album_id", SelectionState::idList(albumIds)},
        {"keywords", RequestValue::textList(ArticleFilter::searchKeywords(keyword))},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> setImageKeywords(qint64 imageId, QStringList keywords)
{
    Request request{{"method", "image.keyword.set"}, {"image_id", imageId}, {"keywords", RequestValue::textList(keywords)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteImage(qint64 imageId)
{
    Request request{{"method", "image.delete"}, {"image_id", imageId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> uploadImage(qint64 albumId, FilePart file)
{
    // The file part is moved into the request, which takes over its contents for the upload.
    Request request{{"method", "image.upload"}, {"album_id", albumId}, {"file", std::move(file)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
