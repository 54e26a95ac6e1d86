// The article categories: article.cate.search, article.cate.save (making the keys and moving a
// category with its subtree, never under itself) and article.cate.delete, with a demo tree.
#include "article_categories_area.h"

#include "core/reply_json.h"
#include "standin_service.h"

#include <QJsonArray>

#include <algorithm>

namespace {
const QString kArea = QStringLiteral("article_categories");
// A key is its parent's key plus one segment of exactly six digits. The fixed width makes a prefix
// test find a whole subtree, and makes text order the same as tree order.
constexpr int kSegment = 6;
constexpr qint64 kFirstSegment = 100001;
constexpr qint64 kLastSegment = 999999;

QJsonObject category(qint64 parentId, const QString &name, const QString &key)
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("parent_id"), parentId},
                       {QStringLiteral("uni_key"), key}};
}

// Made in order, so the demo ids are 1 to 7.
QJsonArray demoCategories()
{
    // The first argument is the parent's position in this list, counted from 1, so an entry put in
    // the middle would shift the parents of those after it.
    return QJsonArray{
        category(0, QStringLiteral("新闻资讯"), QStringLiteral("100001")),
        category(1, QStringLiteral("行业动态"), QStringLiteral("100001100001")),
        category(1, QStringLiteral("公司新闻"), QStringLiteral("100001100002")),
        category(0, QStringLiteral("产品介绍"), QStringLiteral("100002")),
        category(4, QStringLiteral("软件产品"), QStringLiteral("100002100001")),
        category(5, QStringLiteral("桌面工具"), QStringLiteral("100002100001100001")),
        category(0, QStringLiteral("使用教程"), QStringLiteral("100003")),
    };
}

// Gives an empty text for a record without a key. Callers test for that before a prefix check,
// since every text starts with the empty one.
QString keyOf(const QJsonObject &record)
{
    return record.value(QStringLiteral("uni_key")).toString();
}

// The next free segment under parentKey, or none when the level is full.
QString nextKey(const QJsonArray &records, const QString &parentKey)
{
    // Starts one below the first segment, so an empty level gets 100001. Under "100001" with
    // children ending in 100001 and 100002, the result is "100001100003". Gaps below the highest
    // segment are not filled, so a level counts as full once 999999 is taken.
    qint64 highest = kFirstSegment - 1;
    for (const QJsonValue &value : records) {
        const QString key = keyOf(value.toObject());
        // The length check leaves out deeper levels, which share the prefix too.
        if (key.size() == parentKey.size() + kSegment && key.startsWith(parentKey))
            highest = std::max(highest, key.right(kSegment).toLongLong());
    }
    if (highest >= kLastSegment)
        return {};
    return parentKey + QString::number(highest + 1);
}

QByteArray searchCategories(StandinService &service, const FormData &form)
{
    QStringList words = form.texts(QStringLiteral("keywords"));
    words.removeAll(QString());
    QList<QJsonObject> found;
    for (const QJsonValue &value : articleCategoryRecords(service).all()) {
        const QJsonObject record = value.toObject();
        const QString name = record.value(QStringLiteral("name")).toString();
        // Every word must occur in the name; with no words left, every category matches.
        if (std::all_of(words.cbegin(), words.cend(), [&name](const QString &word) { return name.contains(word); }))
            found.append(record);
    }
    // Puts each parent right before its subtree: "100001", "100001100001", "100002".
    std::stable_sort(found.begin(), found.end(),
                     [](const QJsonObject &a, const QJsonObject &b) { return keyOf(a) < keyOf(b); });
    QJsonArray list;
    for (const QJsonObject &record : found)
        list.append(record);
    return okReply({{QStringLiteral("cate_list"), list}});
}

// Creates a category when id is 0 or less, otherwise renames it and, if its parent differs, moves
// it. Every refusal comes before the first change, so a failed save leaves the records as they
// were.
QByteArray saveCategory(StandinService &service, const FormData &form)
{
    const QString name = form.text(QStringLiteral("name")).trimmed();
    if (name.isEmpty())
        return replyJson(1, QStringLiteral("请输入分类名称"));
    AreaRecords records = articleCategoryRecords(service);
    const qint64 id = form.integer(QStringLiteral("id"));
    const qint64 parentId = form.integer(QStringLiteral("parent_id"));
    std::optional<QJsonObject> existing;
    if (id > 0) {
        existing = records.find(id);
        if (!existing)
            return replyJson(1, QStringLiteral("分类不存在"));
    }
    // Stays empty for the top level, where nextKey() then looks at the six-digit keys.
    QString parentKey;
    if (parentId > 0) {
        const auto parent = records.find(parentId);
        if (!parent)
            return replyJson(1, QStringLiteral("上级分类不存在"));
        parentKey = keyOf(*parent);
        // A category moves under itself or one of its own subtree: that would make a cycle.
        if (existing && (parentId == id || (!keyOf(*existing).isEmpty() && parentKey.startsWith(keyOf(*existing)))))
            return replyJson(1, QStringLiteral("不能把分类移到它自己或它的下级分类下"));
    }

    if (!existing) {
        const QString key = nextKey(records.all(), parentKey);
        if (key.isEmpty())
            return replyJson(1, QStringLiteral("这一级的分类已满"));
        const QJsonObject added = records.add(category(parentId, name, key));
        return okReply({{QStringLiteral("cate"), added}});
    }

    QJsonObject record = *existing;
    const QString oldKey = keyOf(record);
    // A plain rename keeps the key, and with it the category's place among its siblings.
    const bool moves = record.value(QStringLiteral("parent_id")).toInteger() != parentId;
    record.insert(QStringLiteral("name"), name);
    record.insert(QStringLiteral("parent_id"), parentId);
    if (moves) {
        // Taken before any key changes. The check above keeps the new parent out of the moved
        // subtree, so parentKey still holds after the loop.
        const QString newKey = nextKey(records.all(), parentKey);
        if (newKey.isEmpty())
            return replyJson(1, QStringLiteral("这一级的分类已满"));
        // The category takes a key under its new parent; its subtree follows.
        QJsonArray &all = records.records();
        for (qsizetype i = 0; i < all.size(); ++i) {
            QJsonObject other = all.at(i).toObject();
            const QString key = keyOf(other);
            // Swaps the old prefix for the new one. Moving "100002100001" to "100001100003" turns
            // its child "100002100001100001" into "100001100003100001". The category itself is
            // skipped here, as its own record is replaced below.
            if (!oldKey.isEmpty() && key.startsWith(oldKey) && key != oldKey) {
                other.insert(QStringLiteral("uni_key"), QString(newKey + key.mid(oldKey.size())));
                all.replace(i, other);
            }
        }
        record.insert(QStringLiteral("uni_key"), newKey);
    }
    // Also marks the area changed, which covers the subtree keys rewritten in place, so save() is
    // not needed.
    records.replace(record);
    return okReply({{QStringLiteral("cate"), record}});
}

QByteArray deleteCategory(StandinService &service, const FormData &form)
{
    AreaRecords records = articleCategoryRecords(service);
    const qint64 id = form.integer(QStringLiteral("cate_id"));
    const auto record = records.find(id);
    if (!record)
        return replyJson(1, QStringLiteral("分类不存在"));
    const QString key = keyOf(*record);
    // Refuses while any deeper category exists, found by key prefix and not by parent_id, so no
    // subtree is left without its root.
    for (const QJsonValue &value : records.all()) {
        const QString other = keyOf(value.toObject());
        if (!key.isEmpty() && other != key && other.startsWith(key))
            return replyJson(1, QStringLiteral("请先删除该分类的下级分类"));
    }
    records.remove(id);
    return okReply();
}
} // namespace

AreaRecords articleCategoryRecords(StandinService &service)
{
    // The seeder is passed on each call but runs only while the area is not yet marked as seeded.
    return AreaRecords(service, kArea, demoCategories);
}

QHash<qint64, QJsonObject> articleCategoriesById(StandinService &service)
{
    QHash<qint64, QJsonObject> byId;
    // The list belongs to the service's record set, not to this temporary handle, so the reference
    // stays valid through the loop. The map holds copies: changing them does not change the stored
    // records.
    for (const QJsonValue &value : articleCategoryRecords(service).all()) {
        const QJsonObject record = value.toObject();
        byId.insert(RecordRead::id(record.value(QStringLiteral("id"))), record);
    }
    return byId;
}

void registerArticleCategoriesArea(StandinService &service)
{
    service.registerMethod(QStringLiteral("article.cate.search"), searchCategories);
    service.registerMethod(QStringLiteral("article.cate.save"), saveCategory);
    service.registerMethod(QStringLiteral("article.cate.delete"), deleteCategory);
}
