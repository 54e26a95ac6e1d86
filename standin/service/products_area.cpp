// The product catalogue: products with their categories and tags (pictures drawn by the
// service itself), deleting a selection of them, CSV imports, and the product tasks (publishing
// to websites, importing from a website) that move on the service's clock, one product at a time:
// a task takes as long as the products it has to carry.
#include "area_records.h"
#include "bulk_seed.h"
#include "core/reply_json.h"
#include "imported_text.h"
#include "packages_area.h"
#include "site_store.h"
#include "sites_area.h"
#include "standin_service.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString kProducts = QStringLiteral("products");
const QString kCategories = QStringLiteral("product_cates");
const QString kTags = QStringLiteral("product_tags");
const QString kTasks = QStringLiteral("product_tasks");
// These two words are both the type a request sends and the type stored in a task. advanceTasks
// treats any stored type other than kImport as publishing, so changing that word would turn stored
// imports into publish tasks.
const QString kPublish = QStringLiteral("publish");
const QString kImport = QStringLiteral("import");
// How many products an import from a website brings.
constexpr int kImportedPerSite = 3;
// How long one product takes: publishing posts it with its pictures and prices to the website,
// an import reads one product page of the website.
constexpr qint64 kPublishProductMs = 3000;
// With three products per website an import ends 3 seconds after its start, while publishing the
// 14 demo products takes 42 seconds.
constexpr qint64 kImportProductMs = 1000;
constexpr int kPageSizeDefault = 10;

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QJsonArray idArray(const QList<qint64> &ids)
{
    QJsonArray out;
    for (qint64 id : ids)
        out.append(id);
    return out;
}

// A value that is missing or is not an array gives an empty list, so a product without categories
// or tags needs no special case in the callers.
QList<qint64> idsOf(const QJsonValue &value)
{
    QList<qint64> out;
    for (const QJsonValue &item : value.toArray())
        out.append(RecordRead::id(item));
    return out;
}

// The order matters: demoProducts and generatedProducts name a category by its place in this list,
// counted from 1, such as 4 for "T恤" and 7 for "耳机". Insert new ones at the end, or the products
// change category.
QJsonArray demoCategories()
{
    // Keys grow by 6 characters a level; a category's parent key is its key less the last 6.
    const auto cate = [](const char *name, const char *key) {
        return QJsonObject{{QStringLiteral("name"), utf8(name)}, {QStringLiteral("uni_key"), utf8(key)}};
    };
    return QJsonArray{
        cate("服装", "c10000"),        cate("男装", "c10000c10100"), cate("女装", "c10000c10200"),
        cate("T恤", "c10000c10100c10101"), cate("数码", "c20000"),   cate("手机配件", "c20000c20100"),
        cate("耳机", "c20000c20200"),  cate("家居", "c30000"),
    };
}

// Products name these by place as well, 1 to 5, so the same rule about order holds.
QJsonArray demoTags()
{
    QJsonArray out;
    for (const char *name : {"新品", "热卖", "包邮", "限时折扣", "精选"})
        out.append(QJsonObject{{QStringLiteral("name"), utf8(name)}});
    return out;
}

QJsonArray demoProducts()
{
    struct Demo
    {
        const char *title;
        double min;
        double max;
        int stock;
        const char *sku;
        QList<qint64> cates;
        QList<qint64> tags;
        bool picture;
    };
    // The columns are title, lowest price, highest price, stock, SKU, category ids, tag ids and
    // whether there is a picture.
    const QList<Demo> demos{
        {"纯棉圆领T恤", 59, 59, 320, "TS-001", {4}, {1, 3}, true},
        {"修身休闲衬衫", 129, 159, 80, "SH-014", {2}, {2}, true},
        {"高腰直筒牛仔裤", 189, 219, 45, "JN-203", {3}, {2, 4}, true},
        {"无线蓝牙耳机", 299, 299, 500, "BT-900", {7}, {1, 2, 5}, true},
        {"磁吸手机支架", 39.9, 49.9, 1200, "MH-020", {6}, {3}, false},
        {"快充数据线", 19.9, 29.9, 3000, "CB-101", {6}, {3, 4}, true},
        {"北欧风抱枕", 45, 45, 260, "PL-330", {8}, {5}, true},
        {"陶瓷马克杯", 35, 42, 410, "MG-012", {8}, {1}, false},
        {"降噪头戴耳机", 899, 1099, 60, "NC-700", {7}, {5}, true},
        {"宽松连帽卫衣", 169, 169, 150, "HD-088", {2, 3}, {1, 2}, true},
        {"棉麻桌布", 68, 88, 95, "TC-045", {8}, {}, true},
        {"运动速干T恤", 79, 79, 600, "TS-017", {4}, {3}, true},
        {"手机壳", 25, 35, 2200, "PC-550", {6}, {2, 4}, false},
        {"香薰蜡烛", 58, 58, 180, "CD-019", {8}, {1, 5}, true},
    };
    QJsonArray out;
    int index = 0;
    for (const Demo &demo : demos) {
        // Counted for rows without a picture too, so a picture key follows the row: the fifth row
        // has none and the sixth still gets "product-6". Moving a row gives it another picture.
        ++index;
        out.append(QJsonObject{
            {QStringLiteral("title"), utf8(demo.title)},
            {QStringLiteral("min_price"), demo.min},
            {QStringLiteral("max_price"), demo.max},
            {QStringLiteral("currency"), QStringLiteral("CNY")},
            {QStringLiteral("stock_quantity"), demo.stock},
            {QStringLiteral("sku"), utf8(demo.sku)},
            {QStringLiteral("cate_ids"), idArray(demo.cates)},
            {QStringLiteral("tag_ids"), idArray(demo.tags)},
            {QStringLiteral("picture"), demo.picture ? QStringLiteral("product-%1").arg(index) : QString()},
        });
    }
    return out;
}

// Generated products: a category and one or two tags each, and one of a few shared pictures
// for all but every fourth.
QJsonArray generatedProducts(int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        // The remainders by 5 here and by 8 for the category below match the number of demo tags
        // and demo categories; they have to change together with those lists.
        QJsonArray tagIds{1 + i % 5};
        // The second tag lies two places further round the five, so it can't equal the first: i =
        // 0 gives tags 1 and 3, i = 3 gives 4 and 1.
        if (i % 3 == 0)
            tagIds.append(1 + (i + 2) % 5);
        // Lowest prices run from 10 to 499 and then repeat. The highest price adds 0, 10, 20 or
        // 30, so it is never below the lowest.
        const double price = 10 + i % 490;
        out.append(QJsonObject{
            {QStringLiteral("title"), QStringLiteral("批量商品%1-演示款式").arg(i + 1)},
            {QStringLiteral("min_price"), price},
            {QStringLiteral("max_price"), price + (i % 4) * 10},
            {QStringLiteral("currency"), QStringLiteral("CNY")},
            {QStringLiteral("stock_quantity"), (i * 37) % 5000},
            {QStringLiteral("sku"), QStringLiteral("GEN-%1").arg(i + 1, 5, 10, QChar(u'0'))},
            {QStringLiteral("cate_ids"), QJsonArray{1 + i % 8}},
            {QStringLiteral("tag_ids"), tagIds},
            {QStringLiteral("picture"),
             i % 4 == 3 ? QString() : QStringLiteral("product-%1").arg(1 + i % BulkSeed::sharedPictures)},
        });
    }
    return out;
}

AreaRecords products(StandinService &service)
{
    return AreaRecords(service, kProducts, demoProducts);
}

AreaRecords categories(StandinService &service)
{
    return AreaRecords(service, kCategories, demoCategories);
}

AreaRecords tags(StandinService &service)
{
    return AreaRecords(service, kTags, demoTags);
}

// Unlike the other three areas, this one is opened without demo records: tasks come from addTask.
AreaRecords tasks(StandinService &service)
{
    return AreaRecords(service, kTasks);
}

// Both parts stay text, just as the request wrote them. They are copied into the task that way, so
// an empty part stays empty and does not become 0.
struct PriceRule
{
    QString diff;
    QString rate;
};

// A rule text of one website: its id, "-", the amount added, "-" and the factor. Each of the two
// is empty or a decimal number that may be negative, so "21--1" adds nothing and multiplies by 1,
// and "21--5--0.8" adds -5 and multiplies by -0.8. None when the text is not such a rule.
std::optional<PriceRule> priceRuleOf(const QString &text, qint64 webId)
{
    // The "-" belongs to the prefix so that ids can't be confused: a rule for website 21 does not
    // start with "2-" and is refused for website 2.
    const QString prefix = QString::number(webId) + u'-';
    if (!text.startsWith(prefix))
        return std::nullopt;
    // The lookahead asks for at least one digit, which rules out a lone "-" or "."; "5." and ".5"
    // both pass. The empty part is let through by valid, not by this pattern.
    static const QRegularExpression number(QStringLiteral("^(?=.*[0-9])-?[0-9]*(\\.[0-9]*)?$"));
    const auto valid = [](QStringView part) { return part.isEmpty() || number.match(part).hasMatch(); };
    const QStringView rest = QStringView(text).sliced(prefix.size());
    // The separator is the "-" with a valid factor after it (and a valid amount before it).
    for (qsizetype at = rest.indexOf(u'-'); at >= 0; at = rest.indexOf(u'-', at + 1)) {
        const QStringView diff = rest.first(at);
        const QStringView rate = rest.sliced(at + 1);
        // The first split with two valid sides wins. For "21--5--0.8" the rest is "-5--0.8":
        // splitting at the first "-" leaves "5--0.8" as the factor, which is no number; the next
        // "-" gives "-5" and "-0.8". For "21--1" the first split already fits, with an empty
        // amount and the factor 1.
        if (valid(diff) && valid(rate))
            return PriceRule{diff.toString(), rate.toString()};
    }
    return std::nullopt;
}

QString keyOf(const QJsonObject &category)
{
    return category.value(QStringLiteral("uni_key")).toString();
}

// {id, name} of the records with these ids, in the ids' order.
QJsonArray namedRefs(const AreaRecords &records, const QJsonValue &ids)
{
    QJsonArray out;
    // An id whose record is gone is left out, so the result can be shorter than ids. Products may
    // therefore keep the ids of categories or tags that no longer exist.
    for (qint64 id : idsOf(ids)) {
        if (const auto found = records.find(id))
            out.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), found->value(QStringLiteral("name"))}});
    }
    return out;
}

// Works on its own copy of the product, so the stored record keeps its fields. Each take both
// reads a stored field and removes it from the reply: picture, cate_ids and tag_ids go out as
// image, cate_list and tag_list.
QJsonObject productForReply(StandinService &service, QJsonObject product, const AreaRecords &cates,
                            const AreaRecords &tagRecords)
{
    const QString picture = product.take(QStringLiteral("picture")).toString();
    product.insert(QStringLiteral("image"), picture.isEmpty() ? QString() : ownPictureAddress(service, picture));
    product.insert(QStringLiteral("cate_list"), namedRefs(cates, product.take(QStringLiteral("cate_ids"))));
    product.insert(QStringLiteral("tag_list"), namedRefs(tagRecords, product.take(QStringLiteral("tag_ids"))));
    return product;
}

// A category filter takes the category and every category below it.
bool inFilter(const QJsonObject &product, qint64 cateId, const QSet<qint64> &cateIds, qint64 tagId)
{
    // An id of 0 or less means no category filter. For a category that does not exist the caller's
    // cateIds is empty, so no product passes, rather than all of them.
    if (cateId > 0) {
        bool found = false;
        for (qint64 id : idsOf(product.value(QStringLiteral("cate_ids"))))
            found = found || cateIds.contains(id);
        if (!found)
            return false;
    }
    // Tags have no levels, so the id itself has to be among the product's tags. Both filters must
    // hold when both are given.
    return tagId <= 0 || idsOf(product.value(QStringLiteral("tag_ids"))).contains(tagId);
}

// Finds the branch by key prefix. Keys grow in steps of equal length, so a prefix ends on a level:
// category 2, "c10000c10100", takes itself and category 4, "c10000c10100c10101", but not category
// 3, "c10000c10200". The result is empty when the category is not found.
QSet<qint64> categoryAndBelow(const AreaRecords &cates, qint64 cateId)
{
    QSet<qint64> out;
    const auto top = cates.find(cateId);
    if (!top)
        return out;
    const QString key = keyOf(*top);
    for (const QJsonValue &value : cates.all()) {
        if (keyOf(value.toObject()).startsWith(key))
            out.insert(RecordRead::id(value.toObject().value(QStringLiteral("id"))));
    }
    return out;
}

// The products a request names: the ticked ones (that exist), or with none ticked every
// product of the filter but the unticked ones. In list order.
QList<qint64> selectedProducts(StandinService &service, const FormData &form)
{
    AreaRecords records = products(service);
    const QList<qint64> checked = SiteFields::ids(form, QStringLiteral("product_check"));
    const QList<qint64> unchecked = SiteFields::ids(form, QStringLiteral("product_un_check"));
    const qint64 cateId = form.integer(QStringLiteral("product_cate"));
    const qint64 tagId = form.integer(QStringLiteral("product_tag"));
    // Worked out once before the loop, since it walks all categories.
    const QSet<qint64> cateIds = categoryAndBelow(categories(service), cateId);
    QList<qint64> out;
    for (const QJsonValue &value : records.all()) {
        const QJsonObject product = value.toObject();
        const qint64 id = RecordRead::id(product.value(QStringLiteral("id")));
        // With anything ticked, the filter and the unticked ids play no part. If all ticked ids
        // are gone the result is empty; it does not fall back to the filter. A request with no
        // ticks, no unticked ids and no filter names the whole catalogue, which matters to
        // deleteProducts.
        if (!checked.isEmpty()) {
            if (checked.contains(id))
                out.append(id);
        } else if (!unchecked.contains(id) && inFilter(product, cateId, cateIds, tagId)) {
            out.append(id);
        }
    }
    return out;
}

// The clock's step: brings every running task up to now. A publish task puts its products onto
// its website one after another and stays, finished, until it is closed; an import task brings
// one product after another and ends after the last one. Answers when the next product of a
// running task is due.
qint64 advanceTasks(StandinService &service, qint64 now)
{
    AreaRecords taskRecords = tasks(service);
    bool changed = false;
    qint64 next = StandinService::clockIdle;
    QList<qint64> ended;
    // Goes by index because the changed task is a copy that is put back in the same place further
    // down.
    for (qsizetype i = 0; i < taskRecords.records().size(); ++i) {
        QJsonObject task = taskRecords.records().at(i).toObject();
        const bool import = task.value(QStringLiteral("type")).toString() == kImport;
        const qint64 productMs = import ? kImportProductMs : kPublishProductMs;
        const qint64 total = task.value(QStringLiteral("total")).toInteger();
        const qint64 started = task.value(QStringLiteral("started_ms")).toInteger();
        // Progress is worked out from the start time, not counted up, so a late step catches up by
        // itself. A publish task of 5 products is at 7000 / 3000 = 2 after 7 seconds, and its next
        // product is due at 9 seconds. The bounds hold it at 0 if the clock was set back, and at
        // total once all are through.
        const qint64 done = qBound<qint64>(0, (now - started) / productMs, total);
        // A finished task adds no due time. With no task running, next stays at clockIdle.
        if (done < total)
            next = std::min(next, started + (done + 1) * productMs);
        // A new task has no "done" field and reads as -1 here, so its first step counts as a
        // change even with 0 products through, and replaces the waiting message.
        if (done == task.value(QStringLiteral("done")).toInteger(-1))
            continue;
        const QString site = task.value(QStringLiteral("site_title")).toString();
        if (import) {
            AreaRecords productRecords = products(service);
            // Starts at the stored count, so a product is added once even when several fall due in
            // the same step: with 1 stored and 3 due, numbers 2 and 3 are added.
            for (qint64 n = task.value(QStringLiteral("done")).toInteger(0); n < done; ++n) {
                productRecords.add(QJsonObject{
                    {QStringLiteral("title"), QString(site + QStringLiteral(" 商品 %1").arg(n + 1))},
                    {QStringLiteral("min_price"), 99},
                    {QStringLiteral("max_price"), 99},
                    {QStringLiteral("currency"), QStringLiteral("CNY")},
                    {QStringLiteral("stock_quantity"), 10},
                    {QStringLiteral("sku"), QStringLiteral("IMP-%1-%2").arg(task.value(QStringLiteral("web_id")).toInteger()).arg(n + 1)},
                    {QStringLiteral("cate_ids"), QJsonArray()},
                    {QStringLiteral("tag_ids"), QJsonArray()},
                    {QStringLiteral("picture"), QString()},
                });
            }
            // Only noted here. Removing the record inside the loop would shift the indexes of
            // those after it, and the replace below would hit the wrong task.
            if (done >= total)
                ended.append(RecordRead::id(task.value(QStringLiteral("id"))));
            task.insert(QStringLiteral("msg"), QStringLiteral("正在从%1导入商品 %2/%3").arg(site).arg(done).arg(total));
        } else if (done >= total) {
            task.insert(QStringLiteral("msg"), QStringLiteral("发布完成，共发布 %1 个商品").arg(total));
        } else {
            task.insert(QStringLiteral("msg"), QStringLiteral("正在发布商品 %1/%2").arg(done).arg(total));
        }
        // Stored along with the message, as the next step compares against it and carries on from
        // it.
        task.insert(QStringLiteral("done"), done);
        taskRecords.records().replace(i, task);
        changed = true;
    }
    // Finished imports go once the loop is over. Finished publish tasks are not in this list and
    // remain until closeTask.
    for (qint64 id : ended)
        taskRecords.remove(id);
    // The replacements above write straight into records(), so they are saved here, once for the
    // whole pass, and only if some task moved on.
    if (changed)
        taskRecords.save();
    return next;
}

QByteArray searchProducts(StandinService &service, const FormData &form)
{
    const AreaRecords records = products(service);
    const AreaRecords cates = categories(service);
    const AreaRecords tagRecords = tags(service);
    const qint64 cateId = form.integer(QStringLiteral("cate_id"));
    const qint64 tagId = form.integer(QStringLiteral("tag_id"));
    const QSet<qint64> cateIds = categoryAndBelow(cates, cateId);
    qint64 limit = form.integer(QStringLiteral("limit"), kPageSizeDefault);
    if (limit <= 0)
        limit = kPageSizeDefault;
    // A page of 0 or less counts as the first, which keeps the lower bound of the window below
    // from going negative.
    const qint64 page = qMax<qint64>(1, form.integer(QStringLiteral("page"), 1));
    QJsonArray list;
    qint64 total = 0;
    for (const QJsonValue &value : records.all()) {
        if (!inFilter(value.toObject(), cateId, cateIds, tagId))
            continue;
        // Here total is the number of matches before this one. Page 2 with a limit of 10 takes the
        // matches numbered 10 to 19. The loop runs on after the page is full, because the reply
        // gives the number of all matches.
        if (total >= (page - 1) * limit && total < page * limit)
            list.append(productForReply(service, value.toObject(), cates, tagRecords));
        ++total;
    }
    return okReply({{QStringLiteral("total"), total}, {QStringLiteral("product_list"), list}});
}

QByteArray deleteProducts(StandinService &service, const FormData &form)
{
    // The ids are gathered in full before anything is removed, so the walk over the records does
    // not meet its own deletions.
    const QList<qint64> ids = selectedProducts(service, form);
    if (ids.isEmpty())
        return replyJson(1, QStringLiteral("请选择商品"));
    AreaRecords records = products(service);
    for (qint64 id : ids)
        records.remove(id);
    return okReply();
}

// Answers one level of the tree: the direct children of parent_key, or the top level when it is
// empty. Each child carries the names of the categories above it.
QByteArray searchCategories(StandinService &service, const FormData &form)
{
    const AreaRecords cates = categories(service);
    const QString parent = form.text(QStringLiteral("parent_key"));
    // Holds every category by key, not just the matching level, because the paths below need the
    // names of the levels above.
    QHash<QString, QString> names;
    for (const QJsonValue &value : cates.all())
        names.insert(keyOf(value.toObject()), value.toObject().value(QStringLiteral("name")).toString());
    QJsonArray list;
    for (const QJsonValue &value : cates.all()) {
        QJsonObject category = value.toObject();
        const QString key = keyOf(category);
        // Exactly one step longer than the parent means a direct child. With the parent "c10000",
        // "c10000c10100" is kept, while "c10000c10100c10101" is two steps down and left out.
        if (key.size() != parent.size() + 6 || !key.startsWith(parent))
            continue;
        QJsonArray path;
        // Cuts the key at each level above the category itself, topmost first.
        // "c10000c10100c10101" is cut at 6 and 12, which gives "服装" and "男装". A top category has
        // no cuts and so gets no path.
        for (qsizetype length = 6; length < key.size(); length += 6)
            path.append(names.value(key.left(length)));
        category.insert(QStringLiteral("parent_id"), 0);
        if (!path.isEmpty())
            category.insert(QStringLiteral("path"), path);
        list.append(category);
    }
    return okReply({{QStringLiteral("cate_list"), list}});
}

QByteArray searchTags(StandinService &service, const FormData &)
{
    return okReply({{QStringLiteral("tag_list"), tags(service).all()}});
}

// Starts one task for each website given. Every check comes before the first task is added, so a
// refused request leaves no tasks behind. The tasks do no work here; advanceTasks moves them on.
QByteArray addTask(StandinService &service, const FormData &form)
{
    const QString type = form.text(QStringLiteral("type"));
    if (type != kPublish && type != kImport)
        return replyJson(1, QStringLiteral("任务类型不正确"));
    const QList<qint64> webIds = SiteFields::ids(form, QStringLiteral("web_list"));
    if (webIds.isEmpty())
        return replyJson(1, QStringLiteral("请选择网站"));
    const QStringList prices = form.texts(QStringLiteral("price_list"));
    // Publishing needs one rule per website, matched by position. An import may leave the rules
    // out; if it sends any, their number must match too, but their text is not read.
    if ((type == kPublish || !prices.isEmpty()) && prices.size() != webIds.size())
        return replyJson(1, QStringLiteral("价格规则与网站数量不一致"));
    SiteStore &sites = SiteStore::of(service);
    for (qint64 id : webIds) {
        if (!sites.find(id))
            return replyJson(1, QStringLiteral("网站不存在"));
    }
    // Filled in the order of webIds, so the same index finds a website's rule when the tasks are
    // built.
    QList<PriceRule> rules;
    if (type == kPublish) {
        for (qsizetype i = 0; i < webIds.size(); ++i) {
            const std::optional<PriceRule> rule = priceRuleOf(prices.at(i), webIds.at(i));
            if (!rule)
                return replyJson(1, QStringLiteral("价格规则不正确：") + prices.at(i));
            rules.append(*rule);
        }
    }
    qint64 productCount = 0;
    if (type == kPublish) {
        // Only the number of products is kept, not their ids. Every website's task gets the full
        // number, and deleting products later does not change a task that is under way.
        productCount = selectedProducts(service, form).size();
        if (productCount == 0)
            return replyJson(1, QStringLiteral("请选择商品"));
    }
    AreaRecords taskRecords = tasks(service);
    for (qsizetype i = 0; i < webIds.size(); ++i) {
        const qint64 webId = webIds.at(i);
        // The result of find can be used directly because the loop above has already refused ids
        // without a website. The title is copied into the task, so later messages need no look at
        // the website.
        const QString site = sites.find(webId)->value(QStringLiteral("title")).toString();
        // There is no "done" field yet; advanceTasks relies on that to notice a task it has not
        // seen. Each task has its own start time, so the tasks of several websites run side by
        // side, not one after another.
        QJsonObject task{
            {QStringLiteral("type"), type},
            {QStringLiteral("web_id"), webId},
            {QStringLiteral("site_title"), site},
            {QStringLiteral("started_ms"), nowMs()},
            {QStringLiteral("repeat"), 0},
        };
        if (type == kPublish) {
            task.insert(QStringLiteral("title"), QString(QStringLiteral("发布商品到") + site));
            task.insert(QStringLiteral("diff_price"), rules.at(i).diff);
            task.insert(QStringLiteral("rate_price"), rules.at(i).rate);
            task.insert(QStringLiteral("total"), productCount);
            task.insert(QStringLiteral("msg"), QStringLiteral("等待发布"));
        } else {
            task.insert(QStringLiteral("title"), QString(QStringLiteral("从") + site + QStringLiteral("导入商品")));
            task.insert(QStringLiteral("total"), kImportedPerSite);
            task.insert(QStringLiteral("msg"), QString(QStringLiteral("正在连接") + site));
        }
        taskRecords.add(task);
    }
    return okReply();
}

QJsonObject taskForReply(QJsonObject task)
{
    // These fields serve the clock step alone. What they mean for the client is already in the
    // task's title and message.
    for (const char *key : {"started_ms", "done", "total", "site_title"})
        task.remove(QLatin1String(key));
    return task;
}

QByteArray searchTasks(StandinService &service, const FormData &form)
{
    const QString type = form.text(QStringLiteral("type"), kPublish);
    QJsonArray list;
    // Reads the tasks as the last clock step left them; asking does not move them on.
    for (const QJsonValue &value : tasks(service).all()) {
        if (value.toObject().value(QStringLiteral("type")).toString() == type)
            list.append(taskForReply(value.toObject()));
    }
    return okReply({{QStringLiteral("web_list"), list}});
}

QByteArray searchLogs(StandinService &service, const FormData &form)
{
    const QString type = form.text(QStringLiteral("type"), kImport);
    QJsonObject logs;
    for (const QJsonValue &value : tasks(service).all()) {
        const QJsonObject task = value.toObject();
        if (task.value(QStringLiteral("type")).toString() != type)
            continue;
        // Keyed by website, so if one website has several tasks of this type, the last one in the
        // list is shown. A finished import has been removed by the clock step and has no entry.
        logs.insert(QString::number(task.value(QStringLiteral("web_id")).toInteger()),
                    QJsonObject{{QStringLiteral("id"), task.value(QStringLiteral("id"))},
                                {QStringLiteral("msg"), task.value(QStringLiteral("msg"))}});
    }
    return okReply({{QStringLiteral("log_list"), logs}});
}

// Closing works on a running task as well: advanceTasks no longer finds it, so no further products
// come in, while those an import has already added stay.
QByteArray closeTask(StandinService &service, const FormData &form)
{
    AreaRecords taskRecords = tasks(service);
    if (!taskRecords.remove(form.integer(QStringLiteral("cron_id"))))
        return replyJson(1, QStringLiteral("任务不存在"));
    return okReply();
}

// One product a row: title, lowest price, highest price, currency, stock, SKU. A first row whose
// first cell starts with "title" names the columns and is skipped. The file is UTF-8 or GB18030.
QByteArray importCsv(StandinService &service, const FormData &form)
{
    const FormPart *file = nullptr;
    // The loop doesn't stop at a match, so with several parts named "file" the last one is used.
    for (const FormPart &part : form.parts()) {
        if (part.isFile && part.name == QLatin1String("file"))
            file = &part;
    }
    if (!file)
        return replyJson(1, QStringLiteral("请上传CSV文件"));
    const std::optional<QString> text = ImportedText::decode(file->value);
    if (!text)
        return replyJson(1, ImportedText::unreadableMessage(file->fileName));
    AreaRecords records = products(service);
    int added = 0;
    const QList<QStringList> rows = ImportedText::csvRows(*text);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &cells = rows.at(r);
        // Cells are read with value(), which gives an empty text past the end of a row, so short
        // rows are accepted.
        const QString title = cells.value(0).trimmed();
        // Rows without a title are passed over anywhere in the file, but a heading is looked for
        // in the first row only.
        if (title.isEmpty() || (r == 0 && title.startsWith(QStringLiteral("title"), Qt::CaseInsensitive)))
            continue;
        // Text that is not a number becomes 0 and does not stop the import; the same goes for the
        // highest price and the stock.
        const double min = cells.value(1).trimmed().toDouble();
        const QString maxText = cells.value(2).trimmed();
        // A row with just "Cup" and "35" becomes a product with both prices 35, currency CNY,
        // stock 0 and no SKU. Imported products have no category or tag, so a search finds them
        // only without those filters.
        records.add(QJsonObject{
            {QStringLiteral("title"), title},
            {QStringLiteral("min_price"), min},
            {QStringLiteral("max_price"), maxText.isEmpty() ? min : maxText.toDouble()},
            {QStringLiteral("currency"), cells.value(3).trimmed().isEmpty() ? QStringLiteral("CNY") : cells.value(3).trimmed()},
            {QStringLiteral("stock_quantity"), cells.value(4).trimmed().toLongLong()},
            {QStringLiteral("sku"), cells.value(5).trimmed()},
            {QStringLiteral("cate_ids"), QJsonArray()},
            {QStringLiteral("tag_ids"), QJsonArray()},
            {QStringLiteral("picture"), QString()},
        });
        ++added;
    }
    // Reached with every usable row already added; a file that holds nothing but a heading or
    // untitled rows ends here.
    if (added == 0)
        return replyJson(1, QStringLiteral("CSV文件中没有可导入的商品"));
    return replyJson(0, QStringLiteral("成功导入%1个商品").arg(added));
}

} // namespace

void seedManyProducts(StandinService &service, int count)
{
    // The demo categories and tags the generated products name.
    categories(service);
    tags(service);
    // Passes generatedProducts where products() would pass demoProducts. The object itself is not
    // kept; the areas are saved by name below.
    AreaRecords(service, kProducts, [count] { return generatedProducts(count); });
    service.saveArea(kProducts);
    service.saveArea(kCategories);
    service.saveArea(kTags);
}

void registerProductsArea(StandinService &service)
{
    // This step is what makes tasks progress: the methods registered below add, read and remove
    // tasks, but none of them calls advanceTasks.
    service.addClockStep({kTasks}, advanceTasks);
    service.registerMethod(QStringLiteral("product.search"), searchProducts);
    service.registerMethod(QStringLiteral("product.delete"), deleteProducts);
    service.registerMethod(QStringLiteral("product.cate.search"), searchCategories);
    service.registerMethod(QStringLiteral("product.tag.search"), searchTags);
    service.registerMethod(QStringLiteral("product.cron.add"), addTask);
    service.registerMethod(QStringLiteral("product.cron.search"), searchTasks);
    service.registerMethod(QStringLiteral("product.cron.log.search"), searchLogs);
    service.registerMethod(QStringLiteral("product.cron.close"), closeTask);
    service.registerMethod(QStringLiteral("product.import.csv"), importCsv);
    // A count of 0 skips the bulk seeding, which leaves the demo products of products().
    if (const int many = BulkSeed::count("BRIVELLO_STANDIN_PRODUCTS"))
        seedManyProducts(service, many);
}
