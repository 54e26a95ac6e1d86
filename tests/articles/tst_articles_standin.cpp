// The stand-in back-end's article library as the client's request functions meet it: searches
// by state, category subtree, keyword library, words and ids alone; the task list; bulk and
// single deletes; a blank article for id 0; saves that keep parent_id; the categories' keys,
// moves, the refused cycle and delete; demo tasks that end by themselves; the bulk work on a
// selection (publishing, export files, categories, tasks that end with their change, stopping,
// codes) and the editor's helpers.
#include "articles/article_ai_requests.h"
#include "articles/article_requests.h"
#include "publish_tasks_area.h"
#include "base/backend_link.h"
#include "base/json_read.h"
#include "support/standin_fixture.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QFile>
#include <QTest>

namespace {
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

BackendReply call(Request request)
{
    return wait(requestBackend(std::move(request)));
}

// Keeps the reply's order and any duplicates, so comparing the result with a list also checks how
// the back-end sorted its rows.
QList<qint64> idsOf(const BackendReply &reply, const QString &key = QStringLiteral("article_list"))
{
    QList<qint64> ids;
    for (const QJsonValue &value : reply.records(key))
        ids.append(value.toObject().value("id").toInteger());
    return ids;
}

// A set, because the tests ask which categories an article has and not in which order they are
// listed.
QSet<qint64> categoryIdsOf(const QJsonObject &article)
{
    QSet<qint64> ids;
    for (const QJsonValue &value : article.value("cate_list").toArray())
        ids.insert(value.toObject().value("id").toInteger());
    return ids;
}
} // namespace

class TestArticlesStandin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void searches();
    void deletes();
    void getAndSave();
    void categoryKeysMovesAndCycles();
    void demoTasksEnd();
    void bulkWorkOnASelection();
    void tasksEndWithTheirChangeOrStop();
    void editorHelpers();

private:
    std::unique_ptr<StandinFixture> m_standin;
};

void TestArticlesStandin::init()
{
    // Each test function gets a fixture of its own, and cleanup() drops it. If the start fails, Qt
    // Test skips the test function instead of running it without a back-end.
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
}

void TestArticlesStandin::cleanup()
{
    m_standin.reset();
}

void TestArticlesStandin::searches()
{
    // The limit of 1000 is meant to exceed the whole library, so that one reply holds everything;
    // the comparison of the row count with the total below fails once that stops being true.
    const BackendReply all = wait(searchArticles(1000, ArticleSearch{.status = {0, 1, 2, 3}}));
    QVERIFY(all.ok());
    QVERIFY(all.integer("total") >= 30);
    QCOMPARE(idsOf(all).size(), all.integer("total"));

    // Drafts page by page, newest first, 20 at a time.
    const BackendReply drafts = wait(searchArticles(20, ArticleSearch{.status = {0, 1}}));
    // Two pages of 20 must add up to the total, so this holds only while the demo library has
    // between 20 and 40 articles of status 0 or 1. With 45 the sum would stop at 40.
    const BackendReply second = wait(searchArticles(20, ArticleSearch{.page = 2, .status = {0, 1}}));
    QCOMPARE(idsOf(drafts).size(), 20);
    QCOMPARE(idsOf(drafts).size() + idsOf(second).size(), drafts.integer("total"));
    for (const QJsonValue &value : drafts.records("article_list"))
        QVERIFY(QList<qint64>({0, 1}).contains(value.toObject().value("status").toInteger()));

    // A category takes its whole subtree; an unknown one matches nothing.
    const BackendReply news = wait(searchArticles(1000, ArticleSearch{.cate_id = 1, .status = {0, 1, 2, 3}}));
    QVERIFY(!idsOf(news).isEmpty());
    // Collects the categories of every article found under category 1. Meeting 2 or 3 shows that
    // the subtree was searched too; meeting any of 4 to 7 would mean that the search reached
    // outside it.
    QSet<qint64> seen;
    for (const QJsonValue &value : news.records("article_list"))
        seen.unite(categoryIdsOf(value.toObject()));
    QVERIFY(seen.contains(2) || seen.contains(3));
    QVERIFY(seen.intersects(QSet<qint64>{4, 5, 6, 7}) == false);
    QCOMPARE(wait(searchArticles(20, ArticleSearch{.cate_id = 999})).integer("total"), 0);

    // The keyword library, the words of the title, and ids alone whatever the other filters.
    const BackendReply library = wait(searchArticles(1000, ArticleSearch{.keyword_id = 1, .status = {0, 1, 2, 3}}));
    // Strictly between nothing and everything: a filter that is ignored would return the full
    // total and fail here.
    QVERIFY(library.integer("total") > 0 && library.integer("total") < all.integer("total"));
    // The two blanks put an empty word between the two real ones, and the search must still find
    // articles. Only the first word is checked in the titles.
    const BackendReply words = wait(searchArticles(1000, ArticleSearch{.status = {0, 1, 2, 3}, .keywords = "SEO  入门"}));
    QVERIFY(words.integer("total") > 0);
    for (const QJsonValue &value : words.records("article_list"))
        QVERIFY(value.toObject().value("title").toString().contains("SEO"));
    // The ids are asked for in the reverse of the list's order and must come back as asked.
    // Category 999 matches nothing by itself, as shown above, so these rows can only come from the
    // ids.
    const qint64 first = idsOf(all).first();
    const qint64 last = idsOf(all).last();
    const BackendReply byIds =
        wait(searchArticles(100, ArticleSearch{.cate_id = 999, .status = {3}, .ids = {last, first}}));
    QCOMPARE(idsOf(byIds), (QList<qint64>{last, first}));

    // The task list: the articles in the task queue and those with a running task.
    const BackendReply tasks = wait(searchArticleTasks());
    QVERIFY(tasks.ok());
    QVERIFY(tasks.integer("total") > 0);
    for (const QJsonValue &value : tasks.records("article_list")) {
        // Status 3 is an article in the queue; a running one has 0 or a negative status.
        const qint64 status = value.toObject().value("status").toInteger();
        QVERIFY(status == 3 || status <= 0);
    }
}

void TestArticlesStandin::deletes()
{
    const BackendReply published = wait(searchArticles(1000, ArticleSearch{.status = {2}}));
    const QList<qint64> ids = idsOf(published);
    QVERIFY(ids.size() >= 3);
    // Counted before the delete, so that the check below can show that no article outside the
    // published ones went. With 10 published articles, 9 go and the total falls by 9, which is
    // total - 10 + 1.
    const qint64 total = wait(searchArticles(1000, ArticleSearch{.status = {0, 1, 2, 3}})).integer("total");

    // Every published article but one.
    QVERIFY(wait(deleteArticles(SelectionState{true, {}, {ids.at(1)}}, ArticleFilter{.tab = 1})).ok());
    QCOMPARE(idsOf(wait(searchArticles(1000, ArticleSearch{.status = {2}}))), QList<qint64>{ids.at(1)});
    QCOMPARE(wait(searchArticles(1000, ArticleSearch{.status = {0, 1, 2, 3}})).integer("total"),
             total - ids.size() + 1);

    // One by id, as the editor sends it; id 0 deletes nothing.
    QVERIFY(wait(deleteArticles(SelectionState{false, {ids.at(1)}, {}})).ok());
    QVERIFY(wait(deleteArticles(SelectionState{false, {0}, {}})).ok());
    QCOMPARE(wait(searchArticles(1000, ArticleSearch{.status = {2}})).integer("total"), 0);
}

void TestArticlesStandin::getAndSave()
{
    // Id 0 gives a blank article to start from, already with status 1, while an unknown id is
    // refused with code 1.
    const BackendReply blank = wait(getArticle(0));
    QVERIFY(blank.ok());
    QCOMPARE(blank.object("article").value("id").toInteger(), 0);
    QCOMPARE(blank.object("article").value("status").toInteger(), 1);
    QCOMPARE(wait(getArticle(987654)).code(), 1);

    // Any one draft will do as the original. Its full record is fetched next and then altered, so
    // the save carries every field the back-end gave out and not just the changed ones.
    const qint64 someId = idsOf(wait(searchArticles(1, ArticleSearch{.status = {1}}))).first();
    QJsonObject article = wait(getArticle(someId)).object("article");
    QVERIFY(!article.value("content").toString().isEmpty());

    // Saved as new: a new id, parent_id kept, categories and keywords as sent.
    article.insert("parent_id", someId);
    // Id 0 makes the save create an article, and parent_id remembers the original. The category is
    // given both as a key and as a record, and the two have to name the same one.
    article.insert("id", 0);
    article.insert("title", "另存的文章");
    article.insert("keywords", QJsonArray{"一"});
    article.insert("cate_keys", QJsonArray{"100002"});
    article.insert("cate_list", QJsonArray{QJsonObject{{"id", 4}, {"name", "产品介绍"}, {"parent_id", 0}, {"uni_key", "100002"}}});
    const BackendReply saved = wait(saveArticle(article));
    QVERIFY2(saved.ok(), qPrintable(saved.msg()));
    const QJsonObject stored = saved.object("article");
    const qint64 newId = stored.value("id").toInteger();
    QVERIFY(newId > someId);
    QCOMPARE(stored.value("parent_id").toInteger(), someId);
    QCOMPARE(stored.value("keywords").toArray(), QJsonArray{"一"});
    QCOMPARE(categoryIdsOf(stored), QSet<qint64>{4});
    QCOMPARE(wait(getArticle(newId)).object("article").value("title").toString(), QStringLiteral("另存的文章"));
    // Category, status and title word are all needed to match, so finding exactly this id shows
    // that the copy was stored with all three, its status 1 included.
    QCOMPARE(idsOf(wait(searchArticles(20, ArticleSearch{.cate_id = 4, .status = {1}, .keywords = "另存"}))),
             QList<qint64>{newId});

    // Saved in place; a save without title or content is refused.
    QJsonObject again = stored;
    again.insert("title", "改名");
    QCOMPARE(wait(saveArticle(again)).object("article").value("id").toInteger(), newId);
    QCOMPARE(wait(getArticle(newId)).object("article").value("title").toString(), QStringLiteral("改名"));
    again.insert("content", "");
    QCOMPARE(wait(saveArticle(again)).code(), 1);
}

void TestArticlesStandin::categoryKeysMovesAndCycles()
{
    // One request serves for creating, renaming and moving: id 0 creates, any other id changes
    // that category, and parent 0 puts it at the top level.
    const auto save = [](qint64 id, const QString &name, qint64 parentId) {
        return call(Request{{"method", "article.cate.save"}, {"id", id}, {"name", name}, {"parent_id", parentId}});
    };
    const BackendReply list = call(Request{{"method", "article.cate.search"}});
    QVERIFY(idsOf(list, "cate_list").size() >= 5);

    const BackendReply top = save(0, "新顶级", 0);
    QVERIFY(top.ok());
    const QString topKey = top.object("cate").value("uni_key").toString();
    // A key grows by 6 characters per level and begins with its parent's key: 6 for the top
    // category, 12 for its child. The grandchild's first 12 must therefore equal the child's whole
    // key.
    QCOMPARE(topKey.size(), 6);
    const qint64 topId = top.object("cate").value("id").toInteger();
    const BackendReply child = save(0, "子分类", topId);
    const QString childKey = child.object("cate").value("uni_key").toString();
    QCOMPARE(childKey.size(), 12);
    QVERIFY(childKey.startsWith(topKey));
    const qint64 childId = child.object("cate").value("id").toInteger();
    const BackendReply grandchild = save(0, "孙分类", childId);
    QCOMPARE(grandchild.object("cate").value("uni_key").toString().left(12), childKey);

    // Under itself or its own subtree: refused, nothing changes.
    QCOMPARE(save(topId, "新顶级", childId).code(), 1);
    QCOMPARE(save(topId, "新顶级", topId).code(), 1);
    QCOMPARE(save(0, "", 0).code(), 1);

    // Moved under another parent, the subtree follows with new keys.
    const BackendReply moved = save(childId, "子分类改名", 1);
    QVERIFY(moved.ok());
    const QString movedKey = moved.object("cate").value("uni_key").toString();
    QVERIFY(movedKey.startsWith("100001") && movedKey.size() == 12);
    // The grandchild is looked up afresh because the reply kept from its creation still has the
    // old key. Its id did not change in the move, so that reply can still supply the id for the
    // delete below.
    const BackendReply found = call(Request{{"method", "article.cate.search"}, {"keywords", RequestValue::textList({"孙"})}});
    QCOMPARE(found.records("cate_list").size(), 1);
    QCOMPARE(found.records("cate_list").at(0).toObject().value("uni_key").toString().left(12), movedKey);

    // A category with children is kept; a leaf goes.
    QCOMPARE(call(Request{{"method", "article.cate.delete"}, {"cate_id", childId}}).code(), 1);
    QVERIFY(call(Request{{"method", "article.cate.delete"}, {"cate_id", grandchild.object("cate").value("id").toInteger()}}).ok());
    QVERIFY(call(Request{{"method", "article.cate.delete"}, {"cate_id", childId}}).ok());
    QVERIFY(!idsOf(call(Request{{"method", "article.cate.search"}}), "cate_list").contains(childId));
}

void TestArticlesStandin::demoTasksEnd()
{
    const BackendReply running = wait(searchArticles(1000, ArticleSearch{.status = {0}}));
    const QList<qint64> ids = idsOf(running);
    QVERIFY(!ids.isEmpty());
    QVERIFY(!running.records("article_list").at(0).toObject().value("msg").toString().isEmpty());
    // The macro evaluates its expression again and again, so the lambda is called anew and
    // searches each time until it returns true or 15 seconds have passed. The search goes by id
    // because an article whose task has ended no longer has status 0 and would drop out of a
    // search by status.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const BackendReply now = wait(searchArticles(100, ArticleSearch{.ids = ids}));
            for (const QJsonValue &value : now.records("article_list")) {
                if (value.toObject().value("status").toInteger() == 0)
                    return false;
            }
            return true;
        }(),
        15000);
}

void TestArticlesStandin::bulkWorkOnASelection()
{
    // Only status 1, so that no draft has a task running. Each step below takes its own draft,
    // because publishing and exporting both set the status to 2 and the article then leaves the
    // drafts: 0 is published, 1 and 2 are exported, 3 gets the categories and codes.
    const QList<qint64> drafts = idsOf(wait(searchArticles(1000, ArticleSearch{.status = {1}})));
    QVERIFY(drafts.size() >= 4);
    const ArticleFilter onDrafts{.tab = 0};

    // Publishing: tasks per article and website; the drafts leave the drafts.
    const qsizetype tasksBefore = publishTaskRecords(m_standin->service()).all().size();
    const QJsonObject setup{{"gid", 0}, {"title", "每日发布"}, {"one2more", true},
                            {"web", QJsonObject{{"check_all", true}}}};
    QVERIFY(wait(addArticlePublish(SelectionState{false, {drafts.at(0)}, {}}, onDrafts, setup)).ok());
    QVERIFY(publishTaskRecords(m_standin->service()).all().size() > tasksBefore);
    QCOMPARE(wait(getArticle(drafts.at(0))).object("article").value("status").toInteger(), 2);
    // The same setup with nothing ticked is refused, so an empty selection is not taken to mean
    // all articles.
    QCOMPARE(wait(addArticlePublish(SelectionState{false, {}, {}}, onDrafts, setup)).code(), 1);

    // Export: a txt file with the prefixes, HTML removed; an Excel workbook.
    const BackendReply txt = wait(exportArticles(
        SelectionState{false, {drafts.at(1)}, {}}, onDrafts,
        QJsonObject{{"ext", "txt"}, {"field", QJsonArray{"title", "content"}}, {"clear_html", true}}));
    QVERIFY2(txt.ok(), qPrintable(txt.msg()));
    // The reply gives a path and not the content, so the test reads the file from disk itself.
    QFile file(txt.text("export_path"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    const QJsonObject exported = wait(getArticle(drafts.at(1))).object("article");
    // The two fields follow in the order asked for, each on a line that begins with its prefix.
    // The title is compared with the stored article, so it must arrive unaltered.
    QVERIFY(written.startsWith("标题：" + exported.value("title").toString() + "\n内容："));
    QVERIFY(!written.contains("<p>"));
    // Exporting counts as using the article up: its status becomes 2, as after publishing.
    QCOMPARE(exported.value("status").toInteger(), 2);
    const BackendReply excel =
        wait(exportArticles(SelectionState{false, {drafts.at(2)}, {}}, onDrafts, QJsonObject{{"ext", "excel"}}));
    QVERIFY(excel.ok());
    QVERIFY(excel.text("export_path").endsWith(".xlsx"));
    QVERIFY(QFile::exists(excel.text("export_path")));

    // Categories: replaced with reset, added without.
    const BackendReply categories = wait(requestBackend(Request{{"method", "article.cate.search"}}));
    const QJsonArray tree = categories.records("cate_list");
    QVERIFY(tree.size() >= 2);
    // The keys are read from the reply, so the test does not depend on particular demo categories.
    const QString first = tree.at(0).toObject().value("uni_key").toString();
    const QString second = tree.at(1).toObject().value("uni_key").toString();
    const SelectionState one{false, {drafts.at(3)}, {}};
    QVERIFY(wait(setArticleCategories(one, onDrafts, true, {first})).ok());
    QCOMPARE(wait(getArticle(drafts.at(3))).object("article").value("cate_keys").toArray(), QJsonArray{first});
    // The first category is on the article already. Adding second and first must give first and
    // second: what is there keeps its place, nothing is doubled, and only the missing one is
    // appended.
    QVERIFY(wait(setArticleCategories(one, onDrafts, false, {second, first})).ok());
    QCOMPARE(wait(getArticle(drafts.at(3))).object("article").value("cate_keys").toArray(),
             (QJsonArray{first, second}));

    // Codes go into the bodies of the selection.
    const BackendReply groups = wait(requestBackend(Request{{"method", "code.group.search"}}));
    // The group's id comes from the list for the same reason as the category keys. The group has
    // to contain a code with "promo" in it for the check below to find it.
    const qint64 gid = groups.records("group_list").at(0).toObject().value("id").toInteger();
    QVERIFY(wait(insertArticleCodesAll(one, onDrafts, QJsonObject{{"group_ids", QJsonArray{gid}}, {"max", 2}})).ok());
    QVERIFY(wait(getArticle(drafts.at(3))).object("article").value("content").toString().contains("promo"));
    QCOMPARE(wait(insertArticleCodesAll(one, onDrafts, QJsonObject{{"group_ids", QJsonArray{999}}})).code(), 1);
}

void TestArticlesStandin::tasksEndWithTheirChangeOrStop()
{
    const QList<qint64> drafts = idsOf(wait(searchArticles(1000, ArticleSearch{.status = {1}})));
    QVERIFY(drafts.size() >= 3);
    const ArticleFilter onDrafts{.tab = 0};
    // The task puts a mark in front of the description, so the original is kept to check later
    // that the result is the mark plus the unchanged text.
    const QString before = wait(getArticle(drafts.at(0))).object("article").value("description").toString();
    QVERIFY(wait(addArticleTask(SelectionState{false, {drafts.at(0), drafts.at(1)}, {}}, onDrafts, "人性化", "")).ok());
    QVERIFY(wait(addArticleTask(SelectionState{false, {drafts.at(2)}, {}}, onDrafts, "配图",
                                "{\"album_ids\":[1]}")).ok());
    // This refusal must not disturb the task already running on the same article, whose change is
    // still expected at the end of the test.
    QCOMPARE(wait(addArticleTask(SelectionState{false, {drafts.at(0)}, {}}, onDrafts, "翻唱", "")).code(), 1);
    // Read straight after the tasks were added, since they end by themselves after a few seconds
    // and the status would then no longer be 0.
    BackendReply running = wait(searchArticles(100, ArticleSearch{.ids = {drafts.at(0), drafts.at(1), drafts.at(2)}}));
    for (const QJsonValue &value : running.records("article_list")) {
        QCOMPARE(value.toObject().value("status").toInteger(), 0);
        QVERIFY(value.toObject().value("msg").toString().startsWith("正在"));
    }
    // The task list shows them; stopping one ends its task without its change.
    const BackendReply tasks = wait(searchArticleTasks());
    QVERIFY(idsOf(tasks).contains(drafts.at(1)));
    // Stopping takes a selection without a filter. The article goes back to status 1 at once, and
    // the missing mark on its description shows that the task's change was not applied on the way
    // out.
    QVERIFY(wait(stopArticleTasks(SelectionState{false, {drafts.at(1)}, {}})).ok());
    const QJsonObject stopped = wait(getArticle(drafts.at(1))).object("article");
    QCOMPARE(stopped.value("status").toInteger(), 1);
    QVERIFY(!stopped.value("description").toString().startsWith("（已人性化）"));

    // The others end a few seconds later with their change.
    QTRY_VERIFY_WITH_TIMEOUT(wait(getArticle(drafts.at(2))).object("article").value("status").toInteger() == 1,
                             12000);
    const QJsonObject humanised = wait(getArticle(drafts.at(0))).object("article");
    QCOMPARE(humanised.value("status").toInteger(), 1);
    // An exact comparison, so the mark has to be there once and the old description has to follow
    // it whole.
    QCOMPARE(humanised.value("description").toString(), "（已人性化）" + before);
    const QJsonObject pictured = wait(getArticle(drafts.at(2))).object("article");
    QVERIFY(pictured.value("thumbnail").toString().startsWith("/standin/picture/"));
    QVERIFY(pictured.value("content").toString().contains("<img"));
}

void TestArticlesStandin::editorHelpers()
{
    const QString body = QStringLiteral("<p>建站其实不难。先买域名，再配服务器。</p><p>第二段讲安全。</p>");
    const BackendReply title = wait(takeArticleTitle(1, body));
    QVERIFY(title.ok());
    // The title is the first sentence without its full stop, whereas the description below starts
    // with the same sentence and keeps the stop.
    QCOMPARE(title.text("title"), QStringLiteral("建站其实不难"));
    QCOMPARE(wait(takeArticleTitle(0, body)).code(), 1);
    QCOMPARE(wait(takeArticleDescription(1, "")).code(), 1);
    QVERIFY(wait(takeArticleDescription(1, body)).text("desc").startsWith("建站其实不难。"));
    // The local keywords are those of the keyword libraries (here the demo library's).
    QCOMPARE(JsonRead::textList(wait(takeLocalKeywords(body + "<p>网站搭建与SEO优化</p>")).value("keywords")),
             (QStringList{"网站搭建", "SEO优化"}));
    const BackendReply written = wait(writeArticle(1, "新站上线", {"建站"}, "{}"));
    QVERIFY(written.text("content").contains("新站上线"));
    QVERIFY(written.text("content").contains("建站"));
    QCOMPARE(wait(writeArticle(1, "", {}, "{}")).code(), 1);
    QCOMPARE(wait(translateText("百度翻译", "你好", "zh", "en")).text("res"), QStringLiteral("[en] 你好"));
    QCOMPARE(wait(translateText("", "你好", "zh", "en")).code(), 1);

    // Pictures after each block once every characters have passed, optionally aligned; codes as
    // many as max allows.
    const QString pictured =
        wait(insertArticleImages(body, {}, ArticleImageInsert{.album_ids = {3}, .every = 1, .align = "center"}))
            .text("res");
    QCOMPARE(pictured.count("<img src=\"/standin/picture/album3.png\""), 2);
    QVERIFY(pictured.contains("text-align:center"));
    // The text goes in with two pictures and comes out with one, so replace removes the old
    // pictures as well as inserting.
    const QString replaced = wait(insertArticleImages(pictured, {}, ArticleImageInsert{.replace = true})).text("res");
    QCOMPARE(replaced.count("<img"), 1);
    const BackendReply groups = wait(requestBackend(Request{{"method", "code.group.search"}}));
    const qint64 gid = groups.records("group_list").at(0).toObject().value("id").toInteger();
    // The body has two paragraphs, yet with these arguments only one code goes in. A group that
    // does not exist is refused and does not simply leave the text as it was.
    QCOMPARE(wait(insertArticleCodes(body, {gid}, 1, 1)).text("res").count("<div class=\"promo\">"), 1);
    QCOMPARE(wait(insertArticleCodes(body, {999})).code(), 1);
}

QTEST_GUILESS_MAIN(TestArticlesStandin)
#include "tst_articles_standin.moc"
