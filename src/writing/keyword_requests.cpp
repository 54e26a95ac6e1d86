/*
 * Builds the requests for keyword libraries and their keywords, sends each one through
 * requestBackend and hands the reply back without reading it. The functions are coroutines that
 * take their texts, maps and scopes by value, so these stay alive in the coroutine while it waits.
 * Requests about a chosen set of keywords carry the selection together with the library id and the
 * search words.
 */
#include "writing/keyword_requests.h"

#include "base/backend_link.h"

namespace {
constexpr int kKeywordPageSize = 100;

// Two blanks in a row leave an empty word between them: "a  b" is sent as "a", "" and "b".
RequestValue splitSearch(const QString &search)
{
    // Split at every single blank: an empty text is one empty word.
    return RequestValue::textList(search.split(u' '));
}

// Shared by delete and count, so both describe a scope in the same way. writeKeywordArticles sets
// these fields itself, so a field added to KeywordScope has to be handled there too.
void appendScope(Request &request, const KeywordScope &scope)
{
    scope.selection.appendTo(request);
    request.set("gid", scope.gid);
    request.set("keywords", splitSearch(scope.search));
}
} // namespace

QCoro::Task<BackendReply> searchKeywordGroups()
{
    Request request{{"method", "article.keyword.group.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveKeywordGroup(QJsonObject group)
{
    // The method first, then the library's keys; the token goes only into the request.
    Request request{{"method", "article.keyword.group.save"}};
    const Request fields = Request::fromJson(group);
    for (const auto &[key, value] : fields.entries()) {
        // Without this test, a method or access_token held in the library map would be passed on
        // among the library's own fields.
        if (key != QStringLiteral("method") && key != QStringLiteral("access_token"))
            request.set(key, value);
    }
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteKeywordGroup(qint64 id)
{
    Request request{{"method", "article.keyword.group.delete"}, {"id", id}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> fetchKeywordGroupTasks()
{
    Request request{{"method", "article.keyword.group.task"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchKeywords(qint64 gid, int page, QString search)
{
    // The search text is split as in appendScope, so a listing and a later delete with the same
    // text send the same words.
    Request request{{"method", "article.keyword.search"},
                    {"gid", gid},
                    {"page", page},
                    {"limit", kKeywordPageSize},
                    {"keywords", splitSearch(search)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> addKeywords(qint64 gid, QStringList keywords)
{
    // These are whole lines to store, not search words, so blanks inside a line do not split it.
    Request request{{"method", "article.keyword.add"}, {"gid", gid}, {"keywords", RequestValue::textList(keywords)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteKeywords(KeywordScope scope)
{
    Request request{{"method", "article.keyword.delete"}};
    appendScope(request, scope);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> countKeywordArticles(KeywordScope scope)
{
    Request request{{"method", "article.keyword.articles"}};
    appendScope(request, scope);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> writeKeywordArticles(KeywordScope scope, KeywordWriting writing)
{
    Request request{{"method", "article.keyword.write"}};
    // The scope's fields are the ones appendScope sends, here with the settings of the writing run
    // set between and after them.
    scope.selection.appendTo(request);
    request.set("api_id", writing.apiId);
    request.set("script", writing.script);
    request.set("gid", scope.gid);
    request.set("keywords", splitSearch(scope.search));
    request.set("cate_keys", RequestValue::fromJson(writing.cateKeys));
    request.set("publish", writing.publish);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
