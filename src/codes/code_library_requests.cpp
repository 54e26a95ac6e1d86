/*
 * Packs each code library operation into one named back-end request, awaits it and returns the
 * reply unexamined, so a failure reaches the caller as it came. The functions share no state and
 * check no arguments: ids, page and sort go out just as given.
 */
#include "codes/code_library_requests.h"

#include "base/backend_link.h"

QCoro::Task<BackendReply> searchCodeGroups()
{
    Request request{{"method", "code.group.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

// Parameters of these coroutines are taken by value: each lives in the coroutine frame, while a
// reference could dangle once the caller has moved on.
QCoro::Task<BackendReply> saveCodeGroup(qint64 id, QString name)
{
    Request request{{"method", "code.group.save"}, {"id", id}, {"name", name}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteCodeGroup(qint64 id)
{
    Request request{{"method", "code.group.delete"}, {"id", id}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchCodes(qint64 gid, int page, QString keyword)
{
    Request request{{"method", "code.search"}, {"gid", gid}, {"page", page}, {"keyword", keyword}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> updateCode(qint64 id, QString content, qint64 sort)
{
    Request request{{"method", "code.update"}, {"id", id}, {"content", content}, {"sort", sort}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteCode(qint64 id)
{
    Request request{{"method", "code.delete"}, {"id", id}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

// One request carries the whole list, so several snippets need no loop of calls.
QCoro::Task<BackendReply> addCodes(qint64 gid, QStringList contents)
{
    Request request{{"method", "code.add"}, {"gid", gid}, {"content_list", RequestValue::textList(contents)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
