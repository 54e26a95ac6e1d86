// The websites' request functions as the back-end receives them: method, every field in its
// order, numbers as integers, keywords split at every blank; and the runs that send several
// requests (SQL pieces, TDK batches, the add-sites existence check) stopping where they must.
#include "codes/code_requests.h"
#include "sites/batch_script_requests.h"
#include "sites/server_site_requests.h"
#include "sites/site_group_requests.h"
#include "sites/site_requests.h"
#include "sites/site_rows.h"
#include "sites/website_list_model.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QTest>

using RequestCall = QCoro::Task<BackendReply> (*)();
// Starts each request function against a fake back-end and compares the form fields that back-end
// received, name, value and order together. A table row carries a function that starts one
// request; `fields` awaits it and reads the single request recorded. The slots that send several
// requests queue or set replies first, then count what arrived and look at the reply or refusal
// handed back. `init` and `cleanup` run around every slot and every table row, so what one row
// sent never counts in the next. This registration lets a function pointer be a test table column.
Q_DECLARE_METATYPE(RequestCall)

namespace {
// This is 2^53 + 1. The nearest double is 9007199254740992, so an id that passed through a double
// anywhere on its way would reach the back-end ending in 2 instead of 3 and fail the comparison.
const qint64 kBigId = 9007199254740993; // not exact as a double

// Runs an event loop until the coroutine ends and returns its result, so a slot can stay an
// ordinary function. The task is moved in because QCoro tasks cannot be copied.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The filter and selection of "all but two" on the task tab, searching two words with two
// blanks between them.
WebsiteFilter searchedFilter()
{
    // Tab, group, server and keyword text. The two blanks matter: splitting at each blank gives
    // "a", "" and "b", so the expected fields hold an empty `keywords=` between the two words.
    return WebsiteFilter{QStringLiteral("task"), 3, kBigId, QStringLiteral("a  b")};
}

// Everything is selected except 7 and 9: the flag is sent as `check_all=true`, the empty list of
// ticked ids sends nothing, and the exceptions go out as `uncheck_ids`.
SelectionState allButTwo()
{
    return SelectionState{true, {}, {7, 9}};
}

// The opposite kind of selection to `allButTwo`: only 4 and 5 are ticked, which is sent as
// `check_all=false` with two `check_ids` fields and no `uncheck_ids`.
BatchTarget batchTarget()
{
    return BatchTarget{searchedFilter(), SelectionState{false, {4, 5}, {}}};
}

// Builds a refusing reply. The message is spliced into the JSON unescaped, so it must not contain
// a quote or a backslash.
QByteArray failure(const char *msg)
{
    return QByteArray(R"({"code":-1,"msg":")") + msg + R"("})";
}
} // namespace

class TestSiteRequests final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fields_data();
    void fields();
    void batchScreenArguments();
    void sqlPiecesStopAtRefusal();
    void tdkBatchesOfHundred_data();
    void tdkBatchesOfHundred();
    void existenceCheckStopsAtFirstExisting();
    void linkGroupIdsStayExact();

private:
    // Declared before the fake, so that should the members be destroyed without `cleanup`, the
    // fake still goes first.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeBackend> m_fake;
};

// The settings are opened before the fake makes itself the back-end. Both objects are new for each
// table row, so queued replies and recorded requests start out empty.
void TestSiteRequests::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
}

// Takes things down in the reverse order of `init`: the fake goes while the environment it was
// started in still exists.
void TestSiteRequests::cleanup()
{
    m_fake.reset();
    m_env.reset();
}

// The lambdas only run later, in `fields`. The unary plus turns each into a plain function
// pointer, which works only without captures, so every value a row needs is written inside its
// lambda. Expected lines are `name=value`, with the name repeated for each element of a list.
void TestSiteRequests::fields_data()
{
    QTest::addColumn<RequestCall>("call");
    QTest::addColumn<QStringList>("lines");

    // The page number takes the same route as on screen: `beginPageLoad(1)` gives a ticket and
    // `pageSearch` turns it into the search. `order_by` is filled in by the model, as neither the
    // filter nor this row sets it.
    QTest::newRow("search: a page of the list") << RequestCall(+[] {
        WebsiteListModel model;
        model.setFilter(searchedFilter());
        const auto ticket = model.beginPageLoad(1);
        return searchWebsites(WebsiteListModel::pageSize, model.pageSearch(*ticket));
    })
                                                << QStringList{"method=web.search",
                                                               "page=1",
                                                               "limit=20",
                                                               "tap=task",
                                                               "gid=3",
                                                               "host_id=" + QString::number(kBigId),
                                                               "keywords=a",
                                                               "keywords=",
                                                               "keywords=b",
                                                               "order_by=web.up_time desc"};
    // The refetch search carries ids only. Group, server and order are still sent, but empty,
    // while the keywords, being an empty list, send no field at all.
    QTest::newRow("search: the running tasks by id, nothing else") << RequestCall(+[] {
        return searchWebsites(WebsiteListModel::refetchLimit, WebsiteListModel::refetchSearch({5, kBigId}));
    }) << QStringList{"method=web.search",
                      "page=1",
                      "limit=100",
                      "tap=",
                      "ids=5",
                      "ids=" + QString::number(kBigId),
                      "gid=",
                      "host_id=",
                      "order_by="};
    // Group 0 is a real value here and goes out as `gid=0`; in the row above no group is set and
    // the field is empty. The two must not be merged.
    QTest::newRow("search: published websites")
        << RequestCall(+[] { return searchWebsites(100, WebsiteSearch{.page = 2, .status = {1}, .gid = 0}); })
        << QStringList{"method=web.search", "page=2", "limit=100", "tap=",
                       "status=1",          "gid=0",  "host_id=",  "order_by="};

    // An unset server goes out as 0 here, unlike the search, where an unset `host_id` is sent
    // empty.
    QTest::newRow("get by id, defaults sent")
        << RequestCall(+[] { return getWebsite({.web_id = kBigId}); })
        << QStringList{"method=web.get", "web_id=" + QString::number(kBigId), "host_id=0", "domain="};
    QTest::newRow("get by server and domain")
        << RequestCall(+[] { return getWebsite({.host_id = 2, .domain = "a.test;www.a.test"}); })
        << QStringList{"method=web.get", "web_id=0", "host_id=2", "domain=a.test;www.a.test"};
    // Several domains travel as one field joined by semicolons; they are not split into repeated
    // fields as keywords are.
    QTest::newRow("edit") << RequestCall(+[] {
        return editWebsite(8, "标题-副标题", "a.test;b.test", 2);
    }) << QStringList{"method=web.edit", "web_id=8", "title=标题-副标题", "domain=a.test;b.test", "gid=2"};
    // Fields not passed are still sent, as empty text or 0.
    QTest::newRow("edit, defaults") << RequestCall(+[] {
        return editWebsite(8);
    }) << QStringList{"method=web.edit", "web_id=8", "title=", "domain=", "gid=0"};
    QTest::newRow("group change") << RequestCall(+[] { return updateWebsite(8, 3); })
                                  << QStringList{"method=web.update", "web_id=8", "gid=3"};
    // In contrast to the edit request, a group that is not given is left out altogether instead of
    // being sent as 0.
    QTest::newRow("update without a group")
        << RequestCall(+[] { return updateWebsite(8); }) << QStringList{"method=web.update", "web_id=8"};

    QTest::newRow("https state") << RequestCall(+[] { return getWebsiteSsl(8); })
                                 << QStringList{"method=web.ssl.get", "web_id=8"};
    QTest::newRow("https off") << RequestCall(+[] { return closeWebsiteSsl(8); })
                               << QStringList{"method=web.ssl.close", "web_id=8"};
    // The filter comes first, then the selection, then the choice. With everything selected only
    // the exceptions are listed; no `check_ids` field may appear.
    QTest::newRow("https on the selection: all but two")
        << RequestCall(+[] { return applyWebsiteSsl(searchedFilter(), allButTwo(), -2); })
        << QStringList{
               "method=web.ssl.apply", "tap=task",      "gid=3",      "host_id=" + QString::number(kBigId),
               "keywords=a",           "keywords=",     "keywords=b", "check_all=true",
               "uncheck_ids=7",        "uncheck_ids=9", "ssl_auto=-2"};
    // An empty filter still sends `tap`, `gid` and `host_id` as empty fields, so the field set
    // stays the same and only the keywords disappear.
    QTest::newRow("https on one card: no filter") << RequestCall(+[] {
        return applyWebsiteSsl({}, SelectionState{false, {8}, {}}, 12);
    }) << QStringList{"method=web.ssl.apply", "tap=",        "gid=",       "host_id=",
                      "check_all=false",      "check_ids=8", "ssl_auto=12"};

    // The filter is set to the task tab, yet `tap` is not sent, and without ids there are no
    // selection fields either.
    QTest::newRow("stop all: only the filter")
        << RequestCall(+[] { return stopWebsiteTasks(searchedFilter()); })
        << QStringList{"method=web.task.stop", "gid=3",     "host_id=" + QString::number(kBigId),
                       "keywords=a",           "keywords=", "keywords=b"};
    // Ids alone are enough for this request: it sends `check_ids` but no `check_all`, unlike the
    // requests that take a whole selection.
    QTest::newRow("stop one card's task")
        << RequestCall(+[] { return stopWebsiteTasks({}, {8}); })
        << QStringList{"method=web.task.stop", "gid=", "host_id=", "check_ids=8"};
    // Leaves out `tap` like the stop request, but sends the complete selection, `check_all`
    // included.
    QTest::newRow("clear notices: no tap") << RequestCall(+[] {
        return clearWebsiteTips(searchedFilter(), SelectionState{false, {4, 5}, {}});
    }) << QStringList{"method=web.tip.clear", "gid=3",       "host_id=" + QString::number(kBigId),
                      "keywords=a",           "keywords=",   "keywords=b",
                      "check_all=false",      "check_ids=4", "check_ids=5"};
    // Group 0 is sent as `gid=0` while the unset server is sent empty. The link group id
    // 251016093000 exceeds the 32-bit limit of 4294967295, so it has to stay a 64-bit integer all
    // the way.
    QTest::newRow("link group into all") << RequestCall(+[] {
        return insertLinkGroup(WebsiteFilter{QStringLiteral("installed"), 0, std::nullopt, {}},
                               SelectionState{true, {}, {}}, 251016093000);
    }) << QStringList{"method=code.link.insert", "tap=installed",        "gid=0", "host_id=",
                      "check_all=true",          "link_gid=251016093000"};
    QTest::newRow("ad code into ticked sites") << RequestCall(+[] {
        return insertAdCode({}, SelectionState{false, {4}, {}}, 2);
    }) << QStringList{"method=code.web.insert", "tap=",        "gid=",     "host_id=",
                      "check_all=false",        "check_ids=4", "code_id=2"};
    // Blanks at the ends and inside a password belong to it and are sent untouched.
    QTest::newRow("back-office account")
        << RequestCall(+[] { return resetSiteAdmin(8, "admin", " p w "); })
        << QStringList{"method=web.admin.reset", "web_id=8", "a_user=admin", "a_pwd= p w "};
    QTest::newRow("packages of groups") << RequestCall(+[] {
        return searchGroupPackages({1, 3});
    }) << QStringList{"method=app.group.pack.search", "g_ids=1", "g_ids=3"};

    QTest::newRow("groups") << RequestCall(+[] { return searchSiteGroups(); })
                            << QStringList{"method=web.group.search"};
    // A form whose id is 0 is saved with the add method and gets no `gid` field.
    QTest::newRow("new group") << RequestCall(+[] {
        QJsonObject form = SiteGroups::newGroup();
        form.insert("name", "新分组");
        return saveSiteGroup(form);
    }) << QStringList{"method=web.group.add", "id=0", "name=新分组"};
    // A non-zero id selects the update method and is sent twice, as `id` and again as the last
    // field, `gid`. The fields before it come in sorted key order, because that is how QJsonObject
    // iterates.
    QTest::newRow("rename: the whole row, gid its id") << RequestCall(+[] {
        return saveSiteGroup({{"id", 5}, {"name", "改名"}, {"total_web", 12}});
    }) << QStringList{"method=web.group.update", "id=5", "name=改名", "total_web=12", "gid=5"};
    QTest::newRow("delete group") << RequestCall(+[] { return deleteSiteGroup(5); })
                                  << QStringList{"method=web.group.delete", "gid=5"};

    // The script sits between `tap` and `gid`, so the filter's fields are not one block in the SQL
    // requests. `fields` compares the order too, so moving it would fail here.
    QTest::newRow("sql blocks") << RequestCall(+[] { return makeSqlScript(batchTarget(), "x"); })
                                << QStringList{"method=web.sql.make",
                                               "tap=task",
                                               "script=x",
                                               "gid=3",
                                               "host_id=" + QString::number(kBigId),
                                               "keywords=a",
                                               "keywords=",
                                               "keywords=b",
                                               "check_all=false",
                                               "check_ids=4",
                                               "check_ids=5"};
    // Arguments that hold only `check_ids` still give a usable target: the missing tab, group and
    // server are sent empty and the missing `check_all` counts as false. The `=` and `;` inside
    // the script reach the back-end unchanged.
    QTest::newRow("sql run, absent filter keys sent empty") << RequestCall(+[] {
        return runSql(BatchTarget::fromArguments({{"check_ids", QJsonArray{4}}}), "UPDATE t SET a=1;", true);
    }) << QStringList{"method=web.sql.run",
                      "tap=",
                      "script=UPDATE t SET a=1;",
                      "gid=",
                      "host_id=",
                      "check_all=false",
                      "check_ids=4",
                      "all_same=true"};
    QTest::newRow("sql template") << RequestCall(+[] {
        return makeSqlExcelDemo({"a.test", "b.test"});
    }) << QStringList{"method=web.sql.excel.demo", "domain_list=a.test", "domain_list=b.test"};
    // The expected path goes through the same conversion, so the row holds on Windows, where
    // slashes become backslashes, and on platforms where nothing changes.
    QTest::newRow("sql from excel, native separators")
        << RequestCall(+[] { return makeSqlFromExcel("/tmp/x/表.xlsx"); })
        << QStringList{"method=web.sql.excel.make",
                       "excel_path=" + QDir::toNativeSeparators("/tmp/x/表.xlsx")};
    // The same target as the SQL rows, but here the filter's fields follow one another because no
    // script comes between them.
    QTest::newRow("tdk lines") << RequestCall(+[] {
        return makeTdkLines(batchTarget());
    }) << QStringList{"method=web.tdk.make", "tap=task",   "gid=3",      "host_id=" + QString::number(kBigId),
                      "keywords=a",          "keywords=",  "keywords=b", "check_all=false",
                      "check_ids=4",         "check_ids=5"};
    QTest::newRow("tdk run") << RequestCall(+[] { return runTdk({"a.test||t||s||k||d"}); })
                             << QStringList{"method=web.tdk.run", "tdk_list=a.test||t||s||k||d"};

    // One `keyword` field with its blanks kept. This search does not split its text, unlike the
    // websites search with its repeated `keywords`.
    QTest::newRow("server's sites: keyword as typed")
        << RequestCall(+[] { return searchServerSites(2, 3, " a b "); })
        << QStringList{"method=host.web.search", "host_id=2", "page=3", "keyword= a b "};
    // The row's `id` and `name` are sent under the names `bt_sid` and `bt_web_name`; only `path`
    // keeps its key.
    QTest::newRow("import one") << RequestCall(+[] {
        return importServerSite(2, {{"id", 17}, {"name", "a.test"}, {"path", "/www/wwwroot/a.test"}});
    })
                                << QStringList{"method=web.import", "host_id=2", "bt_sid=17",
                                               "bt_web_name=a.test", "path=/www/wwwroot/a.test"};
    // The flag is sent as the word `true`, not as 1.
    QTest::newRow("files") << RequestCall(
                                  +[] { return searchHostFiles(2, "/www/wwwroot/a.test/wp-content", true); })
                           << QStringList{"method=host.file.search", "host_id=2",
                                          "path=/www/wwwroot/a.test/wp-content", "refresh=true"};

    QTest::newRow("ad codes, no text")
        << RequestCall(+[] { return searchAdCodes(); }) << QStringList{"method=code.web.search"};
    // Splits at every blank like the websites search, so the double blank again gives an empty
    // middle field.
    QTest::newRow("ad codes, words") << RequestCall(+[] {
        return searchAdCodes("a  b");
    }) << QStringList{"method=code.web.search", "keywords=a", "keywords=", "keywords=b"};
    // The group is sent even when none is asked for, as 0, whereas empty text sends no `keywords`
    // field.
    QTest::newRow("link groups") << RequestCall(+[] { return searchLinks(); })
                                 << QStringList{"method=code.link.search", "gid=0"};
    // The function takes the text first and the group second, but the fields go out with `gid`
    // first.
    QTest::newRow("links of a group, text first")
        << RequestCall(+[] { return searchLinks("seo", 251016093000); })
        << QStringList{"method=code.link.search", "gid=251016093000", "keywords=seo"};
}

// Runs one table row: start the request, await the reply, then examine what arrived.
void TestSiteRequests::fields()
{
    QFETCH(RequestCall, call);
    QFETCH(QStringList, lines);
    const BackendReply reply = wait(call());
    // No reply was queued, so code 0 is the fake's own answer; it shows that the request completed
    // before its fields are read.
    QCOMPARE(reply.code(), 0);
    const QList<ReceivedRequest> received = m_fake->requests();
    // Also guards the `first()` below: QCOMPARE leaves the slot on a mismatch, so an empty list is
    // never read.
    QCOMPARE(received.size(), 1);
    // Comparing the whole list catches a missing, extra or misplaced field as well as a wrong
    // value.
    QCOMPARE(received.first().fieldLines(), lines);
}

void TestSiteRequests::batchScreenArguments()
{
    // The websites screen hands its filter, its selection and its own map on; the batch screen
    // reads them back, and reopens the websites screen with that map on the task tab.
    const QJsonObject websites{{"gid", 3}, {"title", "全部网站"}, {"tap", "installed"}, {"keyword", "a b"}};
    // The screen's own map is carried whole under `arg` beside the filter and selection. It has no
    // server, and that absence must survive: no `host_id` key is written, which `fromArguments`
    // then reads back as no server rather than server 0.
    const QJsonObject arguments = BatchTarget::screenArguments(websites, allButTwo());
    QCOMPARE(arguments.value("arg").toObject(), websites);
    QVERIFY(!arguments.contains("host_id"));
    const BatchTarget target = BatchTarget::fromArguments(arguments);
    QCOMPARE(target.selection, allButTwo());
    QCOMPARE(target.filter,
             (WebsiteFilter{QStringLiteral("installed"), 3, std::nullopt, QStringLiteral("a b")}));
    // Takes the carried map out again and replaces only its tab: "installed" becomes "task", while
    // title and keyword stay as they were.
    const QJsonObject reopened =
        BatchTarget::reopenArguments(BatchTarget::websitesArguments(arguments), QStringLiteral("task"));
    QCOMPARE(reopened.value("tap"), QJsonValue("task"));
    QCOMPARE(reopened.value("title"), QJsonValue("全部网站"));
    QCOMPARE(reopened.value("keyword"), QJsonValue("a b"));
}

void TestSiteRequests::sqlPiecesStopAtRefusal()
{
    // CR LF line ends (a reply's or a conversion's) split like LF: three pieces, the second
    // refused, the third never sent.
    m_fake->queueReplies("web.sql.run", {R"({"code":0,"msg":""})", failure("第二段出错")});
    // Four CR LF breaks in a row form a single gap, not additional empty pieces. The last piece
    // holds a bare CR, a third kind of line end.
    const QString script =
        "a.test\r\nUPDATE t SET a=1;\r\n\r\n\r\n\r\nb.test\nUPDATE t SET a=2;\n\nc.test\rX;";
    const BackendReply reply = wait(runSqlPieces(batchTarget(), script, false));
    // The caller gets the reply of the piece that failed, not that of the first, successful one.
    QCOMPARE(reply.code(), -1);
    QCOMPARE(reply.msg(), QStringLiteral("第二段出错"));
    const QList<ReceivedRequest> runs = m_fake->requests("web.sql.run");
    QCOMPARE(runs.size(), 2);
    // The script is sent with CR LF already turned into LF and without the blank lines around the
    // piece.
    QCOMPARE(runs.at(0).form.text("script"), QStringLiteral("a.test\nUPDATE t SET a=1;"));
    QCOMPARE(runs.at(1).form.text("script"), QStringLiteral("b.test\nUPDATE t SET a=2;"));
    QCOMPARE(runs.at(1).form.text("all_same"), QStringLiteral("false"));

    // Nothing but blank lines sends nothing.
    m_fake->clearRequests();
    // With no piece to send, the run still has to return a reply; it counts as a success.
    QCOMPARE(wait(runSqlPieces(batchTarget(), "\n\n\n\n", true)).code(), 0);
    QVERIFY(m_fake->requests().isEmpty());
}

// The rows sit on both sides of the limit: 100 lines must not cause an empty second request, and
// 101 must not lose the last line.
void TestSiteRequests::tdkBatchesOfHundred_data()
{
    QTest::addColumn<int>("lines");
    // Counts batches from 1, so 2 means that the first is accepted and the second refused.
    QTest::addColumn<int>("failAt"); // 0: none
    QTest::addColumn<QList<int>>("sent");
    QTest::newRow("100 lines: one request") << 100 << 0 << QList<int>{100};
    QTest::newRow("101 lines: 100 and 1") << 101 << 0 << QList<int>{100, 1};
    QTest::newRow("250 lines: 100, 100, 50") << 250 << 0 << QList<int>{100, 100, 50};
    QTest::newRow("the second batch refused: the third not sent") << 250 << 2 << QList<int>{100, 100};
}

void TestSiteRequests::tdkBatchesOfHundred()
{
    QFETCH(int, lines);
    QFETCH(int, failAt);
    QFETCH(QList<int>, sent);
    // With `failAt` 2 this queues one success and then the failure. With 0 nothing is queued and
    // the fake's own answer serves every batch.
    if (failAt > 0) {
        QList<QByteArray> replies(failAt - 1, R"({"code":0,"msg":""})");
        replies.append(failure("批次失败"));
        m_fake->queueReplies("web.tdk.run", replies);
    }
    QStringList text;
    // The running number makes each line unique, so a repeated, skipped or swapped line shows in
    // the comparison at the end.
    for (int i = 0; i < lines; ++i)
        text.append(QStringLiteral("s%1.test||标题||副标题||关键词||描述").arg(i));
    const BackendReply reply = wait(runTdkLines(text));
    QCOMPARE(reply.code(), failAt > 0 ? -1 : 0);
    QList<int> sizes;
    QStringList all;
    // Each line is its own `tdk_list` field, so the number of these fields is the size of the
    // batch.
    for (const ReceivedRequest &request : m_fake->requests("web.tdk.run")) {
        sizes.append(int(request.form.texts("tdk_list").size()));
        all += request.form.texts("tdk_list");
    }
    QCOMPARE(sizes, sent);
    // Compares with as many lines as were sent: after the refusal in the last row that is the
    // first 200 of 250, otherwise all of them.
    QCOMPARE(all, text.mid(0, all.size())); // in order
}

void TestSiteRequests::existenceCheckStopsAtFirstExisting()
{
    // Rows asked one after another with the lower-case domains; the second exists, the third
    // is never asked.
    m_fake->queueReplies("web.get", {failure("网站不存在"), R"({"code":0,"msg":"","web":{"id":4}})"});
    QJsonArray rows{QJsonObject{{"domain", "A.test;www.A.test"}}, QJsonObject{{"domain", "B.TEST"}},
                    QJsonObject{{"domain", "c.test"}}};
    const auto refusal = wait(SiteRows::findExistingRow(rows, 7));
    QVERIFY(refusal);
    // Rows count from 0, so 1 is the second row.
    QCOMPARE(refusal->row, 1);
    // The message names the domain in the lower-case form that was looked up, not "B.TEST" as
    // typed.
    QCOMPARE(refusal->message, QStringLiteral("域名「b.test」已存在，请不要重复绑定。"));
    const QList<ReceivedRequest> asked = m_fake->requests("web.get");
    QCOMPARE(asked.size(), 2);
    // The lookup goes by server and domain, so `web_id` is 0. All domains of a row are asked for
    // in one request, as one field.
    QCOMPARE(asked.at(0).fieldLines(),
             (QStringList{"method=web.get", "web_id=0", "host_id=7", "domain=a.test;www.a.test"}));
    QCOMPARE(asked.at(1).form.text("domain"), QStringLiteral("b.test"));

    // No row exists: all asked, no refusal.
    m_fake->clearRequests();
    // This sets one answer for every lookup, whereas the queue above gave a different one to each.
    m_fake->setReply("web.get", failure("网站不存在"));
    QVERIFY(!wait(SiteRows::findExistingRow(rows, 7)));
    QCOMPARE(m_fake->requests("web.get").size(), 3);
}

void TestSiteRequests::linkGroupIdsStayExact()
{
    // Written as raw JSON text so that the group ids are integer literals. The second is 2^53 + 1,
    // which a double cannot hold.
    m_fake->setReply("code.link.search",
                     QByteArray(R"({"code":0,"msg":"","link_list":[{"id":11,"gid":251016093000},)"
                                R"({"id":12,"gid":9007199254740993}]})"));
    const BackendReply reply = wait(searchLinks());
    const QJsonArray entries = LinkGroups::pickerEntries(reply.records("link_list"));
    QCOMPARE(entries.size(), 2);
    // The group id becomes the entry's visible name, digit for digit. A detour through a double
    // would turn the second name into 9007199254740992.
    QCOMPARE(entries.at(0).toObject().value("name"), QJsonValue("251016093000"));
    QCOMPARE(entries.at(1).toObject().value("name"), QJsonValue("9007199254740993"));
    QCOMPARE(entries.at(1).toObject().value("id"), QJsonValue(12));
}

// Starts a QCoreApplication without a GUI, which gives `wait` the event loop it needs. The moc
// include below is required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSiteRequests)
#include "tst_site_requests.moc"
