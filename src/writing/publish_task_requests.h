#pragma once

#include "base/backend_reply.h"
#include "base/selection_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The requests of the publishing tasks page.

// The task lists of the page's two tabs.
enum class PublishTab { Pending, Published };
// The status list of a tab: [-1, 0] pending (failed ones among them), [1] published.
QList<qint64> publishTabStatuses(PublishTab tab);

// article.publish.search: one page of 20 tasks of a group (0: every group) and tab, found by
// the search text split at each blank (publish_list, total).
QCoro::Task<BackendReply> searchPublishTasks(int page, qint64 gid, PublishTab tab, QString search);
// article.publish.log: the latest message of each running task (cron_msg, keyed by
// publishLogKey).
QCoro::Task<BackendReply> getPublishLog();
// article.publish.retry of one task, or of every failed task with 0.
QCoro::Task<BackendReply> retryPublishTasks(qint64 publishId);

// What article.publish.delete removes: a selection among a group's tasks of a tab found by a
// search text; with draft the tasks' articles go back to the drafts.
struct PublishTaskDeletion
{
    SelectionState selection;
    qint64 gid = 0;
    QString search;
    PublishTab tab = PublishTab::Pending;
    bool draft = false;
};
QCoro::Task<BackendReply> deletePublishTasks(PublishTaskDeletion deletion);
