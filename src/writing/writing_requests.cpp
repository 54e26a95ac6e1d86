/*
 * Wraps back-end calls for languages, instruction sets and keywords as coroutines. Each one fills
 * a Request whose "method" entry names the call, hands it to requestBackend and returns the
 * awaited reply unchanged. No reply is examined here, so telling success from failure is left to
 * the caller.
 */
#include "writing/writing_requests.h"

#include "base/backend_link.h"

// The text is taken by value, so the coroutine's frame owns it whatever the caller does with its
// own string.
QCoro::Task<BackendReply> searchLanguages(QString gName)
{
    Request request{{"method", "lan.search"}, {"g_name", gName}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchScripts()
{
    Request request{{"method", "article.script.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteScript(qint64 id)
{
    Request request{{"method", "article.script.delete"}, {"id", id}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveScript(QString script)
{
    // The set travels as one text value, so the caller has to turn its JSON object into text
    // first.
    Request request{{"method", "article.script.save"}, {"script", script}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchTranslationLanguages(QString name, bool isFrom)
{
    Request request{{"method", "ai.trans.lan"}, {"name", name}, {"is_from", isFrom}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> takeArticleKeywords(qint64 apiId, QString content)
{
    Request request{{"method", "article.keywords.take"}, {"api_id", apiId}, {"content", content}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
