#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QString>

// The requests of the writing instructions and the translation choice.

// lan.search: the languages a model writes in (lan_list of {id, name}); gName is the model's
// name, empty for none.
QCoro::Task<BackendReply> searchLanguages(QString gName);
// article.script.search: the instruction sets used before (script_list of {id, name, content}).
QCoro::Task<BackendReply> searchScripts();
// article.script.delete of one history entry.
QCoro::Task<BackendReply> deleteScript(qint64 id);
// article.script.save: adds an instruction set (its JSON text) to the history.
QCoro::Task<BackendReply> saveScript(QString script);
// ai.trans.lan: the source (isFrom) or target languages of a translation interface (lan_list).
QCoro::Task<BackendReply> searchTranslationLanguages(QString name, bool isFrom);
// article.keywords.take: the keywords the account's model finds in a text (keywords, a list of
// texts). The writing dialog and the article editor both ask it.
QCoro::Task<BackendReply> takeArticleKeywords(qint64 apiId, QString content);
