// The stand-in's simulated work moves on its own clock: the articles a person has written with
// automatic publishing show on the publishing tasks page while only that page is open, and each
// kind of task started over the wire reaches its end while nothing reads its area (seen in what
// the service keeps, never through a request).
#include "articles/article_filter.h"
#include "articles/article_requests.h"
#include "base/backend_link.h"
#include "base/json_read.h"
#include "base/selection_state.h"
#include "products/product_requests.h"
#include "support/standin_fixture.h"
#include "writing/keyword_requests.h"
#include "writing/publish_task_requests.h"
#include "writing/writing_task_requests.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {
// Blocks the caller but not the event loop: waitFor turns a nested loop until the task has its
// result.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Starts a piece of work over the wire; answers the id of the record it works on (0: failed).
using Start = qint64 (*)(StandinService &service);
// Whether the work on that record has ended, as the service keeps it.
using Ended = bool (*)(StandinService &service, qint64 id);

// startPublishing() and a keyword group's "publish" field take the setup as JSON text, while
// addArticlePublish() takes the object itself.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A publishing setup for every website, each article to one of them, due at once.
QJsonObject publishSetup(qint64 gid)
{
    // Each caller passes its own gid (7, 8 or 31), and the publishing page test searches by 31 to
    // find just its own tasks.
    return QJsonObject{{"gid", gid},
                       {"title", "任务_clock"},
                       {"one2more", false},
                       {"web", QJsonObject{{"check_all", true}, {"check_ids", QJsonArray()}, {"uncheck_ids", QJsonArray()}}},
                       {"cron", QJsonObject{{"open", false}}}};
}

// Answers the id of the queued article, or 0 when the request was refused.
qint64 queueWriting(StandinService &service, const QString &title)
{
    WritingTask task{.title = title, .keywords = {"建站"}, .api_id = standinTextAccount(service), .script = "{}"};
    const BackendReply reply = wait(addWritingTask(std::move(task)));
    return reply.ok() ? JsonRead::integer(reply.object("article").value("id"), 0) : 0;
}

// Answers 0 when there is no draft. Callers need no check of their own: they return this id or 0,
// so the test's QVERIFY(id > 0) stops the row in both cases.
qint64 firstDraft()
{
    const QJsonArray drafts = wait(searchArticles(1, ArticleSearch{.status = {1}})).records("article_list");
    return drafts.isEmpty() ? 0 : JsonRead::integer(drafts.first().toObject().value("id"), 0);
}

qint64 firstWebsite()
{
    // One record is enough, hence the limit of 1. The import and the certificate rows both work on
    // this website.
    const QJsonArray sites = wait(requestBackend(Request{{"method", "web.search"}, {"page", 1}, {"limit", 1}}))
                                 .records("web_list");
    return sites.isEmpty() ? 0 : JsonRead::integer(sites.first().toObject().value("id"), 0);
}

// The stored record of an id in an area, or the empty map.
QJsonObject stored(StandinService &service, const QString &area, qint64 id)
{
    // Reads the area straight from the service object, so polling through here adds nothing to the
    // request log that workEndsWithoutReads() compares.
    for (const QJsonValue &value : service.area(area).value("records").toArray()) {
        if (JsonRead::integer(value.toObject().value("id"), 0) == id)
            return value.toObject();
    }
    return {};
}

// A record without the key reads as 0, so only look for values other than 0.
QList<QJsonObject> storedWhere(StandinService &service, const QString &area, const QString &key, qint64 value)
{
    QList<QJsonObject> found;
    for (const QJsonValue &record : service.area(area).value("records").toArray()) {
        if (JsonRead::integer(record.toObject().value(key), 0) == value)
            found.append(record.toObject());
    }
    return found;
}

qint64 startHumanising(StandinService &)
{
    const qint64 id = firstDraft();
    const BackendReply reply = wait(addArticleTask(SelectionState{false, {id}, {}}, ArticleFilter{}, "人性化", ""));
    return reply.ok() ? id : 0;
}

bool humanised(StandinService &service, qint64 id)
{
    const QJsonObject article = stored(service, "articles", id);
    // The article was already a draft when it was picked, so status 1 alone could hold before any
    // work was done. The prefix on the description shows that the humanising took place.
    return JsonRead::integer(article.value("status"), 0) == 1 &&
           article.value("description").toString().startsWith("（已人性化）");
}

qint64 startWriting(StandinService &service)
{
    return queueWriting(service, "时钟写作的文章");
}

bool writtenAsDraft(StandinService &service, qint64 id)
{
    // An article that is not found gives an empty object, which reads as status 0 and so as not
    // yet written.
    return JsonRead::integer(stored(service, "articles", id).value("status"), 0) == 1;
}

qint64 startArticlePublishing(StandinService &)
{
    const qint64 id = firstDraft();
    const BackendReply reply = wait(addArticlePublish(SelectionState{false, {id}, {}}, ArticleFilter{}, publishSetup(7)));
    return reply.ok() ? id : 0;
}

bool publishingEnded(StandinService &service, qint64 articleId)
{
    const QList<QJsonObject> tasks = storedWhere(service, "publish_tasks", "article_id", articleId);
    // std::all_of is true for an empty list, so the check for tasks comes first; without it the
    // work would seem over before a task exists. Statuses {1, 0} are not an end yet, while {1, 2}
    // are: a status other than 0 counts, whatever the outcome.
    return !tasks.isEmpty() && std::all_of(tasks.cbegin(), tasks.cend(), [](const QJsonObject &task) {
        return JsonRead::integer(task.value("status"), 0) != 0;
    });
}

qint64 startLibraryWriting(StandinService &)
{
    // The group is taken as the service answers it and only four fields are replaced, so the save
    // sends the others back unchanged.
    QJsonObject group;
    for (const QJsonValue &value : wait(searchKeywordGroups()).records("group_list")) {
        if (JsonRead::integer(value.toObject().value("id"), 0) == 2)
            group = value.toObject();
    }
    group.insert("script", "{}");
    group.insert("publish", compact(publishSetup(8)));
    group.insert("day_total", 1);
    group.insert("auto_write", true);
    return wait(saveKeywordGroup(group)).ok() ? 2 : 0;
}

bool libraryWrote(StandinService &service, qint64 gid)
{
    // Matches the day_total of 1 set at the start: the library has to write one article and stop
    // there, as a count of 2 would not pass.
    return JsonRead::integer(stored(service, "keyword_groups", gid).value("day_written"), 0) == 1;
}

qint64 startProductImport(StandinService &)
{
    const qint64 site = firstWebsite();
    return wait(addProductTask("import", {site})).ok() ? site : 0;
}

bool productsImported(StandinService &service, qint64 site)
{
    // A finished import leaves no task record for the website. That alone would also hold if the
    // task had vanished without a result, so the products are counted too.
    const bool running = !storedWhere(service, "product_tasks", "web_id", site).isEmpty();
    int imported = 0;
    // Each match adds 1. The closing dash keeps websites apart: for site 4 the prefix is "IMP-4-",
    // which "IMP-41-1" does not start with.
    for (const QJsonValue &value : service.area("products").value("records").toArray())
        imported += value.toObject().value("sku").toString().startsWith(QStringLiteral("IMP-%1-").arg(site));
    return !running && imported == 3;
}

qint64 startCertificate(StandinService &)
{
    const qint64 site = firstWebsite();
    Request request{{"method", "web.ssl.apply"}, {"check_all", false}, {"check_ids", SelectionState::idList({site})},
                    {"ssl_auto", -1}};
    return wait(requestBackend(std::move(request))).ok() ? site : 0;
}

bool certificateApplied(StandinService &service, qint64 site)
{
    const QJsonObject website = stored(service, "sites", site);
    // A website that is not found has no "task" either, but its "ssl" reads as false, so the
    // result is still false.
    return !website.contains("task") && website.value("ssl").toBool() &&
           website.value("tip").toString() == QStringLiteral("SSL证书申请成功");
}
} // namespace

// QTest::addColumn() needs both function pointer types declared as metatypes. The macro
// specialises a Qt template, so it must stay outside the namespace above.
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Ended)

class TestStandinClock final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writtenArticlesShowOnThePublishingPage();
    void workEndsWithoutReads_data();
    void workEndsWithoutReads();

private:
    std::unique_ptr<StandinFixture> m_standin;
};

void TestStandinClock::init()
{
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
}

void TestStandinClock::cleanup()
{
    // Ends this row's service before init() makes the next, so its request log and unfinished work
    // do not reach another row.
    m_standin.reset();
}

// Two articles written with automatic publishing; then only the publishing tasks page polls.
void TestStandinClock::writtenArticlesShowOnThePublishingPage()
{
    const qint64 first = queueWriting(m_standin->service(), "自动发布的第一篇");
    const qint64 second = queueWriting(m_standin->service(), "自动发布的第二篇");
    QVERIFY(first > 0 && second > first);
    // startPublishing() gets a range of ids and the ones to leave out. If the two articles had ids
    // 101 and 104, 102 and 103 would be left out; with neighbouring ids the list is empty.
    QList<qint64> between;
    for (qint64 id = first + 1; id < second; ++id)
        between.append(id);
    QVERIFY(wait(startPublishing(first, second, between, compact(publishSetup(31)))).ok());

    const auto listed = [] {
        QSet<qint64> articles;
        // An article may move from pending to published between the two searches. Asking for the
        // pending ones first means it is not missed, and the set counts it once if both tabs show
        // it.
        for (const PublishTab tab : {PublishTab::Pending, PublishTab::Published}) {
            for (const QJsonValue &task : wait(searchPublishTasks(1, 31, tab, "")).records("publish_list"))
                articles.insert(JsonRead::integer(task.toObject().value("article_id"), 0));
        }
        return articles;
    };
    // listed() runs again on each try, so these searches are the page's polling. The parentheses
    // keep the comma in the braces from splitting the macro's arguments.
    QTRY_COMPARE_WITH_TIMEOUT(listed(), (QSet<qint64>{first, second}), 12000);
}

void TestStandinClock::workEndsWithoutReads_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<Ended>("ended");
    // The casts give each value exactly its column's type; a bare function name would be deduced
    // as a function, not as a pointer.
    QTest::newRow("an article's humanising") << Start(startHumanising) << Ended(humanised);
    QTest::newRow("an article the AI writes") << Start(startWriting) << Ended(writtenAsDraft);
    QTest::newRow("an article's publishing") << Start(startArticlePublishing) << Ended(publishingEnded);
    QTest::newRow("a keyword library's writing") << Start(startLibraryWriting) << Ended(libraryWrote);
    QTest::newRow("a product import") << Start(startProductImport) << Ended(productsImported);
    QTest::newRow("a website's certificate") << Start(startCertificate) << Ended(certificateApplied);
}

void TestStandinClock::workEndsWithoutReads()
{
    QFETCH(Start, start);
    QFETCH(Ended, ended);
    StandinService &service = m_standin->service();
    const qint64 id = start(service);
    QVERIFY(id > 0);
    // Counted after start(), whose own requests belong to the setup.
    const qsizetype requests = service.requestLog().size();
    // A log that had reached its limit might keep its size while requests still came in, and the
    // comparison at the end would then prove nothing.
    QVERIFY(requests < StandinService::requestLogLimit);
    // The macro lets events run between tries, and ended() looks only at what the service keeps,
    // so the work has to advance by itself within 15 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(ended(service, id), 15000);
    // Nothing asked the service meanwhile.
    QCOMPARE(service.requestLog().size(), requests);
}

QTEST_GUILESS_MAIN(TestStandinClock)
#include "tst_standin_clock.moc"
