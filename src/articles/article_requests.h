#pragma once

#include "articles/article_filter.h"
#include "base/backend_reply.h"
#include "base/selection_state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Requests about articles. Each sends through callBackend and returns the decoded reply; none
// shows anything.

// What searchArticles sends besides the page size.
struct ArticleSearch
{
    qint64 page = 1;
    qint64 keyword_id = 0;
    qint64 cate_id = 0;
    QList<qint64> status{0, 1, 2};
    std::optional<QString> keywords{}; // split at every blank; none or empty: the empty list
    QList<qint64> ids{};               // only these articles (the poll of running tasks)
};

// article.search: page, limit, keyword_id, cate_id, status, keywords, ids.
// Reply: total, article_list (Article records).
QCoro::Task<BackendReply> searchArticles(qint64 limit, ArticleSearch search = {});

// article.task.search, no fields. Reply: total, article_list (the articles with tasks).
QCoro::Task<BackendReply> searchArticleTasks();

// article.delete: the selection with the list's filter, or, without a filter, the ticked
// articles alone (see ArticleFilter::appendBulk).
QCoro::Task<BackendReply> deleteArticles(SelectionState selection,
                                         std::optional<ArticleFilter> filter = std::nullopt);

// article.get: article_id. Reply: article.
QCoro::Task<BackendReply> getArticle(qint64 articleId);

// article.save: every key of the article. Reply: article (as stored).
QCoro::Task<BackendReply> saveArticle(QJsonObject article);
