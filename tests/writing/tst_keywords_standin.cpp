// The stand-in back-end's keyword and publishing areas as their screens meet them: keywords
// added, found, counted and written into articles stamped with the keyword's id; the scheduled
// writing of a library switched on; a setup whose websites are gone; and a publishing task
// going through the log to its end.
#include "base/json_read.h"
#include "publish_tasks_area.h"
#include "support/standin_fixture.h"
#include "writing/keyword_requests.h"
#include "writing/publish_task_requests.h"
#include "writing/publish_task_status.h"

#include "base/backend_link.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QString setupText(bool allWebsites, QJsonArray ids = {})
{
    const QJsonObject setup{
        {"gid", 42},
        {"title", "任务_7777"},
        {"one2more", false},
        {"web", QJsonObject{{"check_all", allWebsites}, {"check_ids", ids}, {"uncheck_ids", QJsonArray()}}},
        {"cron", QJsonObject{{"open", true}, {"every", 1}, {"max", 2}, {"start_time", "00:00"}, {"end_time", "23:59"}}}};
    return QString::fromUtf8(QJsonDocument(setup).toJson(QJsonDocument::Compact));
}

QJsonObject groupOf(qint64 id)
{
    for (const QJsonValue &group : wait(searchKeywordGroups()).records("group_list")) {
        if (JsonRead::integer(group.toObject().value("id"), 0) == id)
            return group.toObject();
    }
    return {};
}

QJsonArray articlesOf(qint64 keywordId)
{
    Request request{{"method", "article.search"}, {"page", 1}, {"limit", 100}, {"keyword_id", keywordId}};
    return wait(requestBackend(std::move(request))).records("article_list");
}
} // namespace

class TestKeywordsStandin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keywordsIntoArticles();
    void scheduledWriting();
    void goneWebsitesAskForReset();
    void publishingLog();

private:
    std::unique_ptr<StandinFixture> m_standin;
};

void TestKeywordsStandin::init()
{
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
}

void TestKeywordsStandin::cleanup()
{
    m_standin.reset();
}

void TestKeywordsStandin::keywordsIntoArticles()
{
    QVERIFY(wait(addKeywords(2, {"新词甲", "新词乙", " 新词甲 ", ""})).ok());
    const BackendReply found = wait(searchKeywords(2, 1, "新词"));
    QCOMPARE(found.integer("total"), 2);
    const QJsonArray list = found.records("keyword_list");
    const qint64 id = JsonRead::integer(list.at(0).toObject().value("id"), 0);
    QVERIFY(id > 0);
    // Another library's search text finds nothing here; every library's search finds both.
    QCOMPARE(wait(searchKeywords(0, 1, "新词")).integer("total"), 2);
    QCOMPARE(wait(searchKeywords(1, 1, "新词")).integer("total"), 0);

    KeywordScope one{.gid = 2};
    one.selection.check_ids = {id};
    const BackendReply written = wait(writeKeywordArticles(one, {.apiId = 3, .script = "{}", .cateKeys = {}, .publish = ""}));
    QVERIFY(written.ok());
    QCOMPARE(written.integer("total"), 1);
    const QJsonArray articles = articlesOf(id);
    QCOMPARE(articles.size(), 1);
    QCOMPARE(JsonRead::integer(articles.at(0).toObject().value("keyword_id"), 0), id);
    QCOMPARE(wait(countKeywordArticles(one)).integer("total"), 1);

    // Without a model nothing is written; a deleted keyword is gone.
    QVERIFY(!wait(writeKeywordArticles(one, {})).ok());
    QVERIFY(wait(deleteKeywords(one)).ok());
    QCOMPARE(wait(searchKeywords(2, 1, "新词")).integer("total"), 1);
}

int articlesOfLibrary(qint64 gid)
{
    int count = 0;
    for (const QJsonValue &keyword : wait(searchKeywords(gid, 1, "")).records("keyword_list"))
        count += int(articlesOf(JsonRead::integer(keyword.toObject().value("id"), 0)).size());
    return count;
}

void TestKeywordsStandin::scheduledWriting()
{
    const int before = articlesOfLibrary(2);
    QJsonObject group = groupOf(2);
    QVERIFY(!group.isEmpty());
    group.insert("script", "{\"mode\":1}");
    group.insert("publish", setupText(true));
    group.insert("day_total", 2);
    group.insert("auto_write", true);
    const BackendReply saved = wait(saveKeywordGroup(group));
    QVERIFY2(saved.ok(), qPrintable(saved.msg()));
    QCOMPARE(saved.object("group").value("msg").toString(), QStringLiteral("等待执行任务"));
    QVERIFY(!saved.object("group").contains("access_token"));

    // Minutes are seconds: two keywords are written within a few seconds, then the day is done.
    QTRY_COMPARE_WITH_TIMEOUT(
        JsonRead::integer(wait(fetchKeywordGroupTasks()).object("task_list").value("2").toObject().value("day_written"), 0),
        2, 8000);
    const QJsonObject task = wait(fetchKeywordGroupTasks()).object("task_list").value("2").toObject();
    QCOMPARE(task.value("msg").toString(), QStringLiteral("今日写作任务已完成"));
    QCOMPARE(articlesOfLibrary(2), before + 2);

    // Switching off with the cache cleared resets today's count.
    group = saved.object("group");
    group.insert("auto_write", false);
    group.insert("clear_cache", true);
    const BackendReply off = wait(saveKeywordGroup(group));
    QVERIFY(off.ok());
    QCOMPARE(off.object("group").value("day_written").toInt(), 0);
    QCOMPARE(off.object("group").value("msg").toString(), QString());
}

void TestKeywordsStandin::goneWebsitesAskForReset()
{
    QJsonObject group = groupOf(2);
    group.insert("script", "{}");
    group.insert("publish", setupText(false, QJsonArray{987654}));
    const BackendReply reply = wait(saveKeywordGroup(group));
    QVERIFY(!reply.ok());
    QVERIFY(reply.msg().contains(QStringLiteral("重置")));
}

void TestKeywordsStandin::publishingLog()
{
    const QJsonObject setup = QJsonDocument::fromJson(setupText(true).toUtf8()).object();
    addPublishTasks(m_standin->service(), setup, QJsonArray{QJsonObject{{"id", 1}, {"title", "第一篇"}}});
    const BackendReply search = wait(searchPublishTasks(1, 42, PublishTab::Pending, ""));
    QCOMPARE(search.integer("total"), 1);
    const QJsonObject task = search.records("publish_list").at(0).toObject();
    const QString key = publishLogKey(task);
    // The task's steps show in the log under the key the page computes.
    QTRY_VERIFY_WITH_TIMEOUT(wait(getPublishLog()).object("cron_msg").contains(key), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(wait(searchPublishTasks(1, 42, PublishTab::Published, "")).integer("total"), 1, 9000);
    QCOMPARE(wait(getPublishLog()).object("cron_msg").value(key).toString(), QStringLiteral("发布完成"));

    // Deleting its log entry on the published side, its article back to the drafts.
    PublishTaskDeletion deletion{.tab = PublishTab::Published, .draft = true};
    deletion.selection.check_ids = {JsonRead::integer(task.value("id"), 0)};
    QVERIFY(wait(deletePublishTasks(deletion)).ok());
    QCOMPARE(wait(searchPublishTasks(1, 42, PublishTab::Published, "")).integer("total"), 0);
    QVERIFY(!wait(getPublishLog()).object("cron_msg").contains(key));
}

QTEST_GUILESS_MAIN(TestKeywordsStandin)
#include "tst_keywords_standin.moc"
