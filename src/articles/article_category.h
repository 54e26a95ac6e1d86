#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// An article category (ArticleCategory: id, name, parent_id with 0 for the top level, uni_key,
// and an optional path: the names of its ancestors). The back-end assigns the keys: one segment
// of 6 characters per tree level, a category's key beginning with its parent's key. The client
// never makes keys, it only derives parents from them.
namespace ArticleCategory {

inline constexpr int keySegmentLength = 6;

// The key without its last segment; the empty text for a top-level key (6 characters or fewer).
QString parentKey(const QString &key);
// The entry's uni_key as text.
QString keyOf(const QJsonObject &category);
// The first entry of categories whose uni_key is key (an empty key finds nothing).
std::optional<QJsonObject> findByKey(const QJsonArray &categories, const QString &key);

// The edit dialog's form of a new category: {id 0, name "", parent_id "0", uni_key ""}.
QJsonObject newForm();
// The form the edit dialog opens with: editing is the category to edit (none for "创建分类"),
// selection the page's selected category (empty for none). Edited, it is a copy of the category
// with parent_id (as text) the id of the entry holding its parent key, when one does; created
// with a selection, a child of the selection (id 0, empty name, parent_id the selection's id).
QJsonObject editForm(const QJsonArray &categories, const std::optional<QJsonObject> &editing,
                     const QJsonObject &selection);
// The entries the parent choice offers: every entry, except, when a category is edited, the
// category itself and its subtree (the entries whose key begins with its key), which would
// make a cycle.
QJsonArray parentChoices(const QJsonArray &categories, const std::optional<QJsonObject> &editing);

} // namespace ArticleCategory
