/*
 * Sends the search, log, retry and delete requests for publishing tasks and returns the replies
 * unread. Search and delete take their status filter from the same tab mapping and split the
 * search text the same way, so equal group, tab and text send equal filters.
 */
#include "writing/publish_task_requests.h"

#include "base/backend_link.h"

namespace {
constexpr int kTaskPageSize = 20;

RequestValue statusList(PublishTab tab)
{
    return SelectionState::idList(publishTabStatuses(tab));
}
} // namespace

QList<qint64> publishTabStatuses(PublishTab tab)
{
    // Every tab other than Published gets the pending list, so a value added to PublishTab lands
    // there until it has a list of its own.
    return tab == PublishTab::Published ? QList<qint64>{1} : QList<qint64>{-1, 0};
}

QCoro::Task<BackendReply> searchPublishTasks(int page, qint64 gid, PublishTab tab, QString search)
{
    // An empty search text still sends one empty word, since split keeps empty parts.
    Request request{{"method", "article.publish.search"},
                    {"limit", kTaskPageSize},
                    {"page", page},
                    {"gid", gid},
                    {"status", statusList(tab)},
                    {"keywords", RequestValue::textList(search.split(u' '))}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> getPublishLog()
{
    Request request{{"method", "article.publish.log"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> retryPublishTasks(qint64 publishId)
{
    Request request{{"method", "article.publish.retry"}, {"publish_id", publishId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deletePublishTasks(PublishTaskDeletion deletion)
{
    Request request{{"method", "article.publish.delete"}};
    deletion.selection.appendTo(request);
    request.set("gid", deletion.gid);
    request.set("keywords", RequestValue::textList(deletion.search.split(u' ')));
    request.set("status", statusList(deletion.tab));
    // Sent with each deletion, false included.
    request.set("draft", deletion.draft);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
