#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// The requests of the editor's AI and insertion actions. Each sends through callBackend and
// returns the decoded reply; none shows anything. (The AI keywords are takeArticleKeywords of
// the writing requests.)

// article.title.take: api_id, content. Reply: title.
QCoro::Task<BackendReply> takeArticleTitle(qint64 apiId, QString content);
// article.desc.take: api_id, content. Reply: desc.
QCoro::Task<BackendReply> takeArticleDescription(qint64 apiId, QString content);
// article.keyword.take: content, matched against the local keyword library. Reply: keywords.
QCoro::Task<BackendReply> takeLocalKeywords(QString content);
// article.write: api_id, title, keywords, script (a writing script as JSON text). Reply: content.
QCoro::Task<BackendReply> writeArticle(qint64 apiId, QString title, QStringList keywords, QString script);
// ai.trans: trans_name, query, from, to. Reply: res. An empty query sends nothing and answers
// code 0 with an empty res at once.
QCoro::Task<BackendReply> translateText(QString transName, QString query, QString from, QString to);

// What insertArticleImages sends besides the content and keywords (ImageInsertOptions).
struct ArticleImageInsert
{
    QList<qint64> album_ids{};
    qint64 every = 0;
    bool replace = false;
    QString align{};
};
// article.img.insert: content, album_ids, keywords, every, replace, align. Reply: res, the body
// with the pictures.
QCoro::Task<BackendReply> insertArticleImages(QString content, QStringList keywords, ArticleImageInsert options);
// article.code.insert: content, gid_list, every, max. Reply: res, the body with the codes.
QCoro::Task<BackendReply> insertArticleCodes(QString content, QList<qint64> groupIds, qint64 every = 100,
                                             qint64 max = 1);
