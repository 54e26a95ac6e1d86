#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Article categories (ArticleCategory records). Each request sends through callBackend and
// returns the decoded reply; none shows anything.

// article.cate.search: keywords, the search text split at every single blank (so two blanks in
// a row give an empty item), or the empty list for an empty text. Reply: cate_list.
QCoro::Task<BackendReply> searchArticleCategories(QString text = {});
// article.cate.save: id (0 when absent: a new category), name, parent_id (0: the top level).
// Reply: cate (the saved category).
QCoro::Task<BackendReply> saveArticleCategory(std::optional<qint64> id, QString name, qint64 parentId);
// article.cate.delete: cate_id.
QCoro::Task<BackendReply> deleteArticleCategory(qint64 cateId);
