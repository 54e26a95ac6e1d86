#include "articles/article_requests.h"

#include "base/backend_link.h"

QCoro::Task<BackendReply> searchArticles(qint64 limit, ArticleSearch search)
{
    Request request{
        {"method", "article.search"},
        {"page", search.page},
        {"limit", limit},
        {"keyword_id", search.keyword_id},
        {"cate_id", search.cate_id},
        {"status", SelectionState::idList(search.status)},
        {"keywords", RequestValue::textList(ArticleFilter::searchKeywords(search.keywords.value_or(QString())))},
        {"ids", SelectionState::idList(search.ids)},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchArticleTasks()
{
    Request request{{"method", "article.task.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteArticles(SelectionState selection, std::optional<ArticleFilter> filter)
{
    Request request{{"method", "article.delete"}};
    ArticleFilter::appendBulk(request, selection, filter);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> getArticle(qint64 articleId)
{
    Request request{{"method", "article.get"}, {"article_id", articleId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveArticle(QJsonObject article)
{
    Request request{{"method", "article.save"}};
    const Request fields = Request::fromJson(article);
    for (const auto &[key, value] : fields.entries()) {
        if (key != QStringLiteral("method"))
            request.set(key, value);
    }
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
