#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// The requests that queue AI writing and start the publishing of what was queued.

// One article to write, with the batch's categories, language, model and instruction set.
struct WritingTask
{
    QString title{};
    QStringList keywords{};
    QStringList cate_keys{};
    QString language{};
    qint64 api_id = 0;
    QString script{}; // the WritingScript as JSON text
};

// article.title.make: api_id, ask (the instruction's lines). Reply: title_list.
QCoro::Task<BackendReply> makeArticleTitles(qint64 apiId, QStringList ask);
// article.write.add: title, keywords, cate_keys, language, api_id, script. Reply: article (the
// queued Article with its id).
QCoro::Task<BackendReply> addWritingTask(WritingTask task);
// article.publish.start: min_id, max_id, exclude_ids (the ids between them that are not meant),
// publish (the PublishSetup as JSON text).
QCoro::Task<BackendReply> startPublishing(qint64 minId, qint64 maxId, QList<qint64> excludeIds, QString publish);
