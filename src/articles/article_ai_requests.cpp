/*
 * Sends the article editor's text jobs to the back-end: taking titles, descriptions and keywords,
 * writing, translating, and inserting images and codes. Each function fills a Request whose
 * "method" field names the operation, suspends until requestBackend() answers and returns that
 * reply unchanged. Failures are not handled here, so callers must inspect the reply themselves.
 */
#include "articles/article_ai_requests.h"

#include "base/backend_link.h"
#include "base/selection_state.h"

#include <QJsonObject>

// Parameters are taken by value because the coroutine keeps its own copies; a reference could
// dangle once the caller moves on.
QCoro::Task<BackendReply> takeArticleTitle(qint64 apiId, QString content)
{
    Request request{{"method", "article.title.take"}, {"api_id", apiId}, {"content", content}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> takeArticleDescription(qint64 apiId, QString content)
{
    Request request{{"method", "article.desc.take"}, {"api_id", apiId}, {"content", content}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

// Sends no api_id, unlike the title and description requests.
QCoro::Task<BackendReply> takeLocalKeywords(QString content)
{
    Request request{{"method", "article.keyword.take"}, {"content", content}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> writeArticle(qint64 apiId, QString title, QStringList keywords, QString script)
{
    // The keyword list goes through textList() to become a request value; the other fields are
    // passed as they are.
    Request request{{"method", "article.write"},
                    {"api_id", apiId},
                    {"title", title},
                    {"keywords", RequestValue::textList(keywords)},
                    {"script", script}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> translateText(QString transName, QString query, QString from, QString to)
{
    // Empty text is answered here without a request: code 0 and an empty res.
    if (query.isEmpty())
        co_return BackendReply(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("res"), QString()}});
    Request request{{"method", "ai.trans"}, {"trans_name", transName}, {"query", query}, {"from", from}, {"to", to}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> insertArticleImages(QString content, QStringList keywords, ArticleImageInsert options)
{
    // The options are spread into separate fields, with the album ids converted by idList().
    Request request{{"method", "article.img.insert"},
                    {"content", content},
                    {"album_ids", SelectionState::idList(options.album_ids)},
                    {"keywords", RequestValue::textList(keywords)},
                    {"every", options.every},
                    {"replace", options.replace},
                    {"align", options.align}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> insertArticleCodes(QString content, QList<qint64> groupIds, qint64 every, qint64 max)
{
    // The group ids travel under the key "gid_list"; every and max are not range-checked here.
    Request request{{"method", "article.code.insert"},
                    {"content", content},
                    {"gid_list", SelectionState::idList(groupIds)},
                    {"every", every},
                    {"max", max}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
