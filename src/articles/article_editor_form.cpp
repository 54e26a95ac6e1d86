/*
 * Builds and converts the JSON map the article editor works on, from a blank or prefilled article
 * to the map that is sent for saving. Keywords pass between the field's text and a list in both
 * directions. Nothing is kept between calls.
 */
#include "articles/article_editor_form.h"

#include "base/json_read.h"

#include <QJsonArray>

namespace ArticleEditorForm {

QJsonObject newArticle()
{
    return QJsonObject{
        {QStringLiteral("id"), 0},
        {QStringLiteral("status"), 1},
        {QStringLiteral("title"), QString()},
        {QStringLiteral("content"), QString()},
        {QStringLiteral("description"), QString()},
        {QStringLiteral("keywords"), QJsonArray()},
        {QStringLiteral("album_id"), 0},
    };
}

QJsonObject fromArguments(const QJsonObject &arguments)
{
    QJsonObject article = newArticle();
    for (const QString &key : {QStringLiteral("language"), QStringLiteral("title"), QStringLiteral("keywords"),
                               QStringLiteral("album_id")}) {
        // language is not part of newArticle, so it stays absent from the map unless the arguments
        // hold it.
        if (arguments.contains(key))
            article.insert(key, arguments.value(key));
    }
    return article;
}

QString pageTitle(const QJsonObject &article)
{
    return JsonRead::integer(article.value(QStringLiteral("id")), 0) > 0 ? QStringLiteral("编辑文章")
                                                                         : QStringLiteral("新增文章");
}

QStringList keywordList(const QString &text)
{
    // " a， b " becomes "a, b" and then the items "a" and " b": the inner blank stays.
    QString cleaned = text.trimmed();
    cleaned.replace(QStringLiteral("，"), QStringLiteral(","));
    return cleaned.split(u',', Qt::KeepEmptyParts);
}

QStringList checkedKeywordList(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    return keywordList(text);
}

QString keywordsText(const QJsonValue &keywords)
{
    return JsonRead::textList(keywords).join(u',');
}

QJsonObject saveRequest(const QJsonObject &article, bool asNew)
{
    QJsonObject copy = article;
    if (asNew) {
        // parent_id has to be taken before id is overwritten: id 7 gives parent_id 7 and id 0.
        copy.insert(QStringLiteral("parent_id"), copy.value(QStringLiteral("id")));
        copy.insert(QStringLiteral("id"), 0);
    }
    return copy;
}

} // namespace ArticleEditorForm
