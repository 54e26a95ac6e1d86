/*
 * Reads a category's place in the tree out of its key text: cutting the last segment gives the
 * parent, and a shared beginning marks a subtree. editForm uses the first rule to find the parent
 * entry, parentChoices the second to leave entries out. The functions keep no state between calls
 * and answer with new values, leaving their arguments unchanged.
 */
#include "articles/article_category.h"

#include "base/json_read.h"

namespace ArticleCategory {

namespace {
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kParentId = QStringLiteral("parent_id");
const QString kKey = QStringLiteral("uni_key");
} // namespace

QString parentKey(const QString &key)
{
    // A key of 12 characters gives its first 6; one of 6 gives the empty text, for which findByKey
    // then finds nothing.
    if (key.size() <= keySegmentLength)
        return {};
    return key.left(key.size() - keySegmentLength);
}

QString keyOf(const QJsonObject &category)
{
    return JsonRead::text(category.value(kKey));
}

std::optional<QJsonObject> findByKey(const QJsonArray &categories, const QString &key)
{
    if (key.isEmpty())
        return std::nullopt;
    for (const QJsonValue &value : categories) {
        const QJsonObject entry = JsonRead::object(value);
        if (keyOf(entry) == key)
            return entry;
    }
    return std::nullopt;
}

QJsonObject newForm()
{
    return QJsonObject{{kId, 0}, {kName, QString()}, {kParentId, QStringLiteral("0")}, {kKey, QString()}};
}

QJsonObject editForm(const QJsonArray &categories, const std::optional<QJsonObject> &editing,
                     const QJsonObject &selection)
{
    // Later assignments win: an edited category replaces the selection, which replaces the blank
    // form.
    QJsonObject form = newForm();
    if (!selection.isEmpty())
        form = selection;
    if (editing)
        form = *editing;
    // The parent as the tree shows it: the entry holding the key's parent key.
    if (const auto parent = findByKey(categories, parentKey(keyOf(form))))
        form.insert(kParentId, JsonRead::text(parent->value(kId)));
    else
        form.insert(kParentId, JsonRead::text(form.value(kParentId), QStringLiteral("0")));
    // Has to follow the parent lookup, which filled in the selection's own parent. uni_key still
    // holds the selection's key afterwards.
    if (!editing && !selection.isEmpty()) {
        form.insert(kParentId, JsonRead::text(selection.value(kId)));
        form.insert(kId, 0);
        form.insert(kName, QString());
    }
    return form;
}

QJsonArray parentChoices(const QJsonArray &categories, const std::optional<QJsonObject> &editing)
{
    if (!editing)
        return categories;
    const QString ownKey = keyOf(*editing);
    const std::optional<qint64> ownId = JsonRead::integer(editing->value(kId));
    QJsonArray out;
    for (const QJsonValue &value : categories) {
        const QJsonObject entry = JsonRead::object(value);
        const QString key = keyOf(entry);
        if (ownId && JsonRead::integer(entry.value(kId)) == ownId)
            continue;
        // Every text starts with the empty text, so without the check on ownKey a category without
        // a key would empty the whole choice.
        if (!ownKey.isEmpty() && key.startsWith(ownKey))
            continue;
        out.append(value);
    }
    return out;
}

} // namespace ArticleCategory
