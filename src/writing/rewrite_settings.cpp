/*
 * Works on plain JSON values: it picks a settings layout by exact title, toggles a part in a list,
 * and merges categories named by keys with those already chosen. Nothing is kept between calls,
 * and the arguments stay as they were, since each change is made on a copy that is returned.
 */
#include "writing/rewrite_settings.h"

#include "base/json_read.h"

#include <QSet>

namespace {
QString keyOf(const QJsonValue &category)
{
    return JsonRead::text(category.toObject().value(QStringLiteral("uni_key")));
}
} // namespace

namespace RewriteSettings {

Layout layoutFor(const QString &title)
{
    if (title == u"智能改写")
        return {.rewriteParts = true, .height = 560};
    if (title == u"智能辅写")
        return {.height = 520};
    if (title == u"写作设置")
        return {.categories = true, .height = 560};
    if (title == u"关键词写文章")
        return {.categories = true, .publishing = true, .height = 600};
    // Reached by every title not matched above, the empty one included.
    return {.categories = true, .height = 600};
}

QJsonArray defaultParts()
{
    return QJsonArray{QStringLiteral("title"), QStringLiteral("keywords"), QStringLiteral("description"),
                      QStringLiteral("content")};
}

QJsonArray toggled(const QJsonArray &parts, const QString &part)
{
    QJsonArray result = parts;
    // Stops at the first match. Toggling "title" in ["title", "content"] gives ["content"];
    // toggling it again gives ["content", "title"], so a part's old place is not restored.
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result.at(i).toString() == part) {
            result.removeAt(i);
            return result;
        }
    }
    result.append(part);
    return result;
}

QJsonObject withCallerCategories(const QJsonObject &chosen, const QJsonArray &replyList, const QJsonArray &callerKeys)
{
    const QStringList wanted = JsonRead::textList(callerKeys);
    const QSet<QString> wantedSet(wanted.cbegin(), wanted.cend());
    QJsonArray keys;
    QJsonArray list;
    QSet<QString> taken;
    for (const QJsonValue &category : replyList) {
        const QString key = keyOf(category);
        // With keys c, a, a reply of a, b, c and b chosen meanwhile, the result is a, c, b. A
        // repeated key keeps its first category.
        if (!category.isObject() || !wantedSet.contains(key) || taken.contains(key))
            continue;
        taken.insert(key);
        keys.append(key);
        list.append(category);
    }
    // The chips picked while the reply was on its way follow.
    for (const QJsonValue &category : chosen.value(QStringLiteral("cate_list")).toArray()) {
        const QString key = keyOf(category);
        if (key.isEmpty() || taken.contains(key))
            continue;
        taken.insert(key);
        keys.append(key);
        list.append(category);
    }
    QJsonObject result = chosen;
    // Both lists were filled in step, so entry n of cate_keys belongs to entry n of cate_list.
    result.insert(QStringLiteral("cate_keys"), keys);
    result.insert(QStringLiteral("cate_list"), list);
    return result;
}

} // namespace RewriteSettings
