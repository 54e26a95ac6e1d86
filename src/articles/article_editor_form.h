#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// The rules of the article editor's map, apart from its widgets.
namespace ArticleEditorForm {

// A new article: id 0, status 1, empty title, content and description, no keywords, album 0.
QJsonObject newArticle();
// The new article with language, title, keywords and album_id of the editor's arguments,
// where they hold them.
QJsonObject fromArguments(const QJsonObject &arguments);
// "编辑文章" for a stored article (id above 0), "新增文章" otherwise.
QString pageTitle(const QJsonObject &article);

// The keywords field's text as a list: blanks at both ends of the whole text removed, every
// "，" made ",", split at ","; the items are not trimmed. An emptied field gives one empty item.
QStringList keywordList(const QString &text);
// The same when the form is checked, where an empty text gives the empty list.
QStringList checkedKeywordList(const QString &text);
// The stored keywords joined with ",".
QString keywordsText(const QJsonValue &keywords);

// What article.save sends: a copy of the article; as a new article its id is 0 and its
// parent_id the id it had. The article itself is not changed, so a failed save leaves it as
// it was and a retry sends the right ids.
QJsonObject saveRequest(const QJsonObject &article, bool asNew);

} // namespace ArticleEditorForm
