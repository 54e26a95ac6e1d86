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

// The bulk actions of the list. Each sends the list's filter and selection (see
// ArticleFilter::appendBulk) followed by its own keys.

// article.publish.add: publish, the publishing setup (PublishSetup) as JSON text.
QCoro::Task<BackendReply> addArticlePublish(SelectionState selection, ArticleFilter filter, QJsonObject setup);
// "article.export." + the form's ext ("txt" or "excel"; any other ext is refused here with a
// local failure and nothing is sent): field (the form's list, the four fields when absent),
// clear_html (false when absent), prefix (true when absent). Reply: export_path.
QCoro::Task<BackendReply> exportArticles(SelectionState selection, ArticleFilter filter, QJsonObject form);
// article.cate.set: reset and cate_keys of the category picker.
QCoro::Task<BackendReply> setArticleCategories(SelectionState selection, ArticleFilter filter, bool reset,
                                               QStringList cateKeys);
// article.task.add: name ("人性化", "改写" or "配图") and arg, the task's settings as JSON text
// (an empty text when it has none).
QCoro::Task<BackendReply> addArticleTask(SelectionState selection, ArticleFilter filter, QString name,
                                         QString arg);
// article.code.insert.all: gid_list, every, max of the code insertion (CodeInsertOptions; every
// 100 and max 1 when absent). Unlike the others it sends an empty search text as no keywords.
QCoro::Task<BackendReply> insertArticleCodesAll(SelectionState selection, ArticleFilter filter,
                                                QJsonObject options);
// article.task.stop: check_all, check_ids and uncheck_ids alone.
QCoro::Task<BackendReply> stopArticleTasks(SelectionState selection);

// article.get: article_id. Reply: article.
QCoro::Task<BackendReply> getArticle(qint64 articleId);

// article.save: every key of the article. Reply: article (as stored).
QCoro::Task<BackendReply> saveArticle(QJsonObject article);
