/*
 * Reads, checks and edits the JSON map of export settings. fromStored gives either the stored map
 * or the defaults, and the other functions read that map or return a changed copy. They bring
 * their own fallbacks, because fromStored looks at nothing but ext.
 */
#include "articles/article_export_form.h"

#include "base/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ArticleExportForm {

QJsonObject defaults()
{
    return QJsonObject{{QStringLiteral("ext"), QStringLiteral("txt")},
                       {QStringLiteral("field"), QJsonArray{QStringLiteral("title"), QStringLiteral("keywords"),
                                                            QStringLiteral("description"), QStringLiteral("content")}},
                       {QStringLiteral("clear_html"), false},
                       {QStringLiteral("prefix"), true}};
}

QJsonObject fromStored(const QString &stored)
{
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isObject())
        return defaults();
    // A missing ext, or one that is not a text, reads as the empty text here and so leads to the
    // defaults as well.
    const QString ext = document.object().value(QStringLiteral("ext")).toString();
    if (ext != QLatin1String("txt") && ext != QLatin1String("excel"))
        return defaults();
    return document.object();
}

bool hasField(const QJsonObject &form, const QString &field)
{
    return JsonRead::array(form.value(QStringLiteral("field"))).contains(field);
}

bool addsPrefix(const QJsonObject &form)
{
    return JsonRead::boolean(form.value(QStringLiteral("prefix")), true);
}

bool clearsHtml(const QJsonObject &form)
{
    return JsonRead::boolean(form.value(QStringLiteral("clear_html")), false);
}

QJsonObject withToggledField(const QJsonObject &form, const QString &field)
{
    QJsonArray fields = JsonRead::array(form.value(QStringLiteral("field")));
    if (fields.contains(field)) {
        // Counting down keeps the indexes still to be visited valid after a removal, and going
        // through the whole array drops repeated entries too.
        for (qsizetype i = fields.size() - 1; i >= 0; --i) {
            if (fields.at(i) == QJsonValue(field))
                fields.removeAt(i);
        }
    } else {
        // Switching a field off and on again changes the order: title, keywords becomes keywords,
        // title.
        fields.append(field);
    }
    QJsonObject changed = form;
    changed.insert(QStringLiteral("field"), fields);
    return changed;
}

} // namespace ArticleExportForm
