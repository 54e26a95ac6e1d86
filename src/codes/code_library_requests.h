#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// The code library: groups of HTML snippets that the article screens insert into article
// bodies. Each request sends through callBackend and returns the decoded reply; none shows
// anything.

// code.group.search. Reply: group_list (CodeGroup: id, name).
QCoro::Task<BackendReply> searchCodeGroups();
// code.group.save: id (0 for a new group), name. Reply: group (the saved CodeGroup).
QCoro::Task<BackendReply> saveCodeGroup(qint64 id, QString name);
// code.group.delete: id; the group's snippets go with it.
QCoro::Task<BackendReply> deleteCodeGroup(qint64 id);

// code.search: gid (0: every group), page (from 1), keyword (the search text as typed, not
// split). Reply: code_list (CodeSnippet: id, content, sort), total.
QCoro::Task<BackendReply> searchCodes(qint64 gid, int page, QString keyword);
// code.update: id, content, sort (9999 inserts the snippet first, 0 otherwise).
QCoro::Task<BackendReply> updateCode(qint64 id, QString content, qint64 sort);
// code.delete: id.
QCoro::Task<BackendReply> deleteCode(qint64 id);
// code.add: gid, content_list (one text per new snippet). Reply: code_list (the new snippets).
QCoro::Task<BackendReply> addCodes(qint64 gid, QStringList contents);

namespace CodeSnippets {
// The sort that marks a snippet to be inserted first.
constexpr qint64 firstSort = 9999;
} // namespace CodeSnippets
