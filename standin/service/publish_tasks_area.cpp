// The publishing tasks: created from a publishing setup for the articles it was given, one per
// article and target website, due one after another as the setup's schedule spaces them.
#include "publish_tasks_area.h"

#include "site_store.h"
#include "standin_service.h"

#include <QDateTime>
#include <QJsonValue>

#include <algorithm>

namespace {
const QString kArea = QStringLiteral("publish_tasks");
constexpr qint64 kDefaultEveryMinutes = 3;

QList<qint64> idList(const QJsonValue &value)
{
    QList<qint64> ids;
    for (const QJsonValue &item : value.toArray())
        ids.append(RecordRead::id(item));
    return ids;
}

// The websites a setup's web map chose, in list order.
QList<QJsonObject> chosenWebsites(StandinService &service, const QJsonObject &web)
{
    SiteStore &store = SiteStore::of(service);
    SiteStore::Query query;
    SiteStore::Selection selection;
    selection.all = web.value(QStringLiteral("check_all")).toBool();
    selection.checkIds = idList(web.value(QStringLiteral("check_ids")));
    selection.uncheckIds = idList(web.value(QStringLiteral("uncheck_ids")));
    if (selection.all) {
        query.gid = RecordRead::id(web.value(QStringLiteral("gid")));
        query.keywords = web.value(QStringLiteral("keyword")).toString().split(u' ', Qt::SkipEmptyParts);
    }
    QList<QJsonObject> websites;
    for (const qint64 id : store.resolve(query, selection)) {
        if (const auto website = store.find(id))
            websites.append(*website);
    }
    return websites;
}
} // namespace

AreaRecords publishTaskRecords(StandinService &service)
{
    return AreaRecords(service, kArea);
}

void addPublishTasks(StandinService &service, const QJsonObject &setup, const QJsonArray &articles)
{
    const QList<QJsonObject> websites = chosenWebsites(service, setup.value(QStringLiteral("web")).toObject());
    if (websites.isEmpty() || articles.isEmpty())
        return;
    const QJsonObject cron = setup.value(QStringLiteral("cron")).toObject();
    const qint64 everyMinutes =
        cron.value(QStringLiteral("open")).toBool()
            ? std::max<qint64>(cron.value(QStringLiteral("every")).toInteger(kDefaultEveryMinutes), 1)
            : 0;
    const bool toEvery = setup.value(QStringLiteral("one2more")).toBool();
    const QJsonObject trans = setup.value(QStringLiteral("trans")).toObject();
    const QJsonObject images = setup.value(QStringLiteral("insert_img")).toObject();
    const QJsonObject codes = setup.value(QStringLiteral("insert_code")).toObject();

    AreaRecords records = publishTaskRecords(service);
    QDateTime due = QDateTime::currentDateTime();
    qsizetype turn = 0;
    for (const QJsonValue &value : articles) {
        const QJsonObject article = value.toObject();
        QList<QJsonObject> targets;
        if (toEvery)
            targets = websites;
        else
            targets.append(websites.at(turn++ % websites.size()));
        for (const QJsonObject &website : std::as_const(targets)) {
            const QJsonArray domains = website.value(QStringLiteral("domain")).toArray();
            records.add(QJsonObject{
                {QStringLiteral("gid"), setup.value(QStringLiteral("gid")).toInteger()},
                {QStringLiteral("title"), setup.value(QStringLiteral("title")).toString()},
                {QStringLiteral("article_id"), RecordRead::id(article.value(QStringLiteral("id")))},
                {QStringLiteral("article_title"), article.value(QStringLiteral("title")).toString()},
                {QStringLiteral("web_id"), RecordRead::id(website.value(QStringLiteral("id")))},
                {QStringLiteral("web_domain"), domains.isEmpty() ? QString() : domains.at(0).toString()},
                {QStringLiteral("send_time"), due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                {QStringLiteral("status"), 0},
                {QStringLiteral("msg"), QString()},
                {QStringLiteral("trans_name"), trans.value(QStringLiteral("api_name")).toString()},
                {QStringLiteral("img_every"), images.value(QStringLiteral("every")).toInteger(0)},
                {QStringLiteral("img_replace"), images.value(QStringLiteral("replace")).toBool()},
                {QStringLiteral("code_every"), codes.value(QStringLiteral("every")).toInteger(0)},
            });
            due = due.addSecs(everyMinutes * 60);
        }
    }
}
