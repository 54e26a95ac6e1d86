#pragma once

#include "base/backend_reply.h"
#include "base/selection_state.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The requests of the keyword libraries and their keywords.

// article.keyword.group.search: every library (group_list of KeywordGroup).
QCoro::Task<BackendReply> searchKeywordGroups();
// article.keyword.group.save: the whole library map (with method, as the library keeps it);
// answers the saved library as group.
QCoro::Task<BackendReply> saveKeywordGroup(QJsonObject group);
// article.keyword.group.delete of one library and its keywords.
QCoro::Task<BackendReply> deleteKeywordGroup(qint64 id);
// article.keyword.group.task: each library's task message and today's count (task_list: a map
// from the library's decimal id to {msg, day_written}).
QCoro::Task<BackendReply> fetchKeywordGroupTasks();

// What a keyword request chooses: the library (gid 0: every library), the search text sent
// split at single blanks, and a selection.
struct KeywordScope
{
    qint64 gid = 0;
    QString search;
    SelectionState selection;
};

// article.keyword.search: one page of 100 (keyword_list, total).
QCoro::Task<BackendReply> searchKeywords(qint64 gid, int page, QString search);
// article.keyword.add: keyword lines into a library.
QCoro::Task<BackendReply> addKeywords(qint64 gid, QStringList keywords);
// article.keyword.delete of the chosen keywords.
QCoro::Task<BackendReply> deleteKeywords(KeywordScope scope);
// article.keyword.articles: counts the articles written from the chosen keywords (total).
QCoro::Task<BackendReply> countKeywordArticles(KeywordScope scope);
// What a writing run from keywords takes from the rewrite settings.
struct KeywordWriting
{
    qint64 apiId = 0;
    QString script;
    QJsonArray cateKeys;
    QString publish;
};
// article.keyword.write: writing tasks for the chosen keywords (total: how many were added).
QCoro::Task<BackendReply> writeKeywordArticles(KeywordScope scope, KeywordWriting writing);
