/*
 * Sends the requests that take a batch from title ideas to publishing. Lists are converted to
 * request values first, and the awaited reply goes back to the caller unexamined. Writing is
 * queued one article per call, while publishing names many articles at once by an id span.
 */
#include "writing/writing_task_requests.h"

#include "base/backend_link.h"
#include "base/selection_state.h"

QCoro::Task<BackendReply> makeArticleTitles(qint64 apiId, QStringList ask)
{
    Request request{{"method", "article.title.make"}, {"api_id", apiId}, {"ask", RequestValue::textList(ask)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> addWritingTask(WritingTask task)
{
    Request request{
        {"method", "article.write.add"},
        {"title", task.title},
        {"keywords", RequestValue::textList(task.keywords)},
        {"cate_keys", RequestValue::textList(task.cate_keys)},
        {"language", task.language},
        {"api_id", task.api_id},
        {"script", task.script},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> startPublishing(qint64 minId, qint64 maxId, QList<qint64> excludeIds, QString publish)
{
    // The ids are sent as a span with gaps, as WritingItems::publishRange builds it: for articles
    // 3, 5 and 6, min_id is 3, max_id is 6 and exclude_ids holds 4.
    Request request{
        {"method", "article.publish.start"},
        {"min_id", minId},
        {"max_id", maxId},
        {"exclude_ids", SelectionState::idList(excludeIds)},
        {"publish", publish},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
