/*
 * Builds the search, save and delete requests for categories and hands back each reply as it came,
 * so success or failure is for the caller to read from it.
 */
#include "articles/article_category_requests.h"

#include "base/backend_link.h"

#include <QStringList>

QCoro::Task<BackendReply> searchArticleCategories(QString text)
{
    // Splitting an empty text would give a list holding one empty text, hence the separate case.
    // "a b" gives two keywords.
    const QStringList keywords = text.isEmpty() ? QStringList() : text.split(u' ');
    Request request{{"method", "article.cate.search"}, {"keywords", RequestValue::textList(keywords)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveArticleCategory(std::optional<qint64> id, QString name, qint64 parentId)
{
    Request request{{"method", "article.cate.save"},
                    {"id", id.value_or(0)},
                    {"name", name},
                    {"parent_id", parentId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteArticleCategory(qint64 cateId)
{
    Request request{{"method", "article.cate.delete"}, {"cate_id", cateId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
