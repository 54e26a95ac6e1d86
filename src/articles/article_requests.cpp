/*
 * Builds one named Request per article operation, sends it through requestBackend and returns the
 * reply as it came, leaving its code to the caller. The bulk operations share an order: the method
 * name first, then the selection and filter through ArticleFilter::appendBulk, then their own
 * keys. Each function is a coroutine taking its arguments by value, so they stay alive while the
 * reply is awaited even if the caller's objects are gone. Nothing is kept between calls.
 */
#include "articles/article_requests.h"

#include "articles/article_export_form.h"
#include "base/backend_link.h"
#include "base/json_read.h"

#include <QJsonArray>

QCoro::Task<BackendReply> searchArticles(qint64 limit, ArticleSearch search)
{
    // Every key is sent even at its default. A search without text is turned into an empty string
    // first, so searchKeywords always has a string to split.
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

// An absent filter is passed on as absent; putting a default ArticleFilter in its place would be a
// different request.
QCoro::Task<BackendReply> deleteArticles(SelectionState selection, std::optional<ArticleFilter> filter)
{
    Request request{{"method", "article.delete"}};
    ArticleFilter::appendBulk(request, selection, filter);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> addArticlePublish(SelectionState selection, ArticleFilter filter, QJsonObject setup)
{
    Request request{{"method", "article.publish.add"}};
    ArticleFilter::appendBulk(request, selection, filter);
    // The setup travels as one text value, so it is serialised here instead of being nested as an
    // object.
    request.set("publish", JsonText::compact(setup));
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> exportArticles(SelectionState selection, ArticleFilter filter, QJsonObject form)
{
    // The form comes from the settings file: only the two formats name a method.
    const QString ext = JsonRead::text(form.value(QStringLiteral("ext")));
    // This check has to come before the Request because ext becomes part of the method name:
    // "excel" gives "article.export.excel". The match is exact, so "TXT" is refused, and the
    // caller receives the refusal as an ordinary reply carrying localFailureCode.
    if (ext != QStringLiteral("txt") && ext != QStringLiteral("excel"))
        co_return BackendReply::failure(BackendReply::localFailureCode, QStringLiteral("不支持的导出格式"));
    Request request{{"method", QString(QStringLiteral("article.export.") + ext)}};
    ArticleFilter::appendBulk(request, selection, filter);
    const QJsonValue field = form.value(QStringLiteral("field"));
    // Only a value that is not an array brings in the four default fields; an array is used even
    // when it is empty.
    const QStringList fields = field.isArray() ? JsonRead::textList(field)
                                               : QStringList{QStringLiteral("title"), QStringLiteral("keywords"),
                                                             QStringLiteral("description"), QStringLiteral("content")};
    request.set("field", RequestValue::textList(fields));
    request.set("clear_html", ArticleExportForm::clearsHtml(form));
    request.set("prefix", ArticleExportForm::addsPrefix(form));
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> setArticleCategories(SelectionState selection, ArticleFilter filter, bool reset,
                                               QStringList cateKeys)
{
    Request request{{"method", "article.cate.set"}};
    ArticleFilter::appendBulk(request, selection, filter);
    request.set("reset", reset);
    request.set("cate_keys", RequestValue::textList(cateKeys));
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> addArticleTask(SelectionState selection, ArticleFilter filter, QString name, QString arg)
{
    Request request{{"method", "article.task.add"}};
    ArticleFilter::appendBulk(request, selection, filter);
    request.set("name", name);
    request.set("arg", arg);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> insertArticleCodesAll(SelectionState selection, ArticleFilter filter, QJsonObject options)
{
    Request request{{"method", "article.code.insert.all"}};
    ArticleFilter::appendBulk(request, selection, filter);
    // The same split as in searchArticles, so the insertion and the list read a search text alike.
    request.set("keywords", RequestValue::textList(ArticleFilter::searchKeywords(filter.keywords)));
    request.set("gid_list", SelectionState::idList(ArticleFilter::integers(options.value(QStringLiteral("group_ids")))));
    request.set("every", JsonRead::integer(options.value(QStringLiteral("every")), 100));
    request.set("max", JsonRead::integer(options.value(QStringLiteral("max")), 1));
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

// The selection writes its own keys here without appendBulk, so no category or search text narrows
// a select-all.
QCoro::Task<BackendReply> stopArticleTasks(SelectionState selection)
{
    Request request{{"method", "article.task.stop"}};
    selection.appendTo(request);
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
    // Kept in a named local so that the entries outlive the loop reading them.
    const Request fields = Request::fromJson(article);
    for (const auto &[key, value] : fields.entries()) {
        // The article's keys share one level with the method name, so a key called "method" must
        // not displace it: {"id": 7, "method": "x"} still goes out as article.save with id 7.
        if (key != QStringLiteral("method"))
            request.set(key, value);
    }
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
