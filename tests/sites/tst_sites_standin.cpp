// The stand-in back-end's websites as the client's request functions meet them: what is added
// shows on the next search, paging and filters give the right totals, batch actions act on
// exactly the selection, tasks run and end with a notice, and groups, HTTPS, the back-office
// account, a server's panel sites and files, SQL and TDK runs and the pickers' lists answer
// what the screens read.
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "base/json_read.h"
#include "base/local_cipher.h"
#include "codes/code_requests.h"
#include "servers/host_requests.h"
#include "site_store.h"
#include "sites/batch_script_requests.h"
#include "sites/request_scope.h"
#include "sites/server_site_requests.h"
#include "sites/site_group_requests.h"
#include "sites/site_requests.h"
#include "sites/sql_script.h"
#include "sites/ssl_state.h"
#include "sites/tdk_lines.h"
#include "sites/website_list_model.h"
#include "support/standin_fixture.h"
#include "xlsx_sheet.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QTest>

namespace {
// Stands in for the key of a signed-in session. Tests hand it to the service and to the client's
// globals alike, because a password enciphered with one key can be read back only with the same
// key.
const QString kSession = QStringLiteral("fedcba9876543210fedcba9876543210");

// Turns an asynchronous request into a plain call: waitFor spins an event loop until the coroutine
// finishes, so replies and timers are still handled meanwhile. The task is moved because QCoro
// tasks cannot be copied.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Returns one page of results. The reply's "total" counts every match while "web_list" stops at
// the limit, so tests that need all records pass 100 and tests that only count keep the default of
// 20.
BackendReply search(WebsiteSearch options = {}, qint64 limit = 20)
{
    return wait(searchWebsites(limit, std::move(options)));
}

// Keeps the order of the reply, so comparing two of these lists checks sorting as well as
// membership. Callers that care only about membership sort the list or build a set first.
QList<qint64> ids(const QJsonArray &records)
{
    QList<qint64> out;
    for (const QJsonValue &value : records)
        out.append(value.toObject().value("id").toInteger());
    return out;
}

// Gives an empty object when no record has the id; groups() relies on that to show that a deleted
// group is gone from the list.
QJsonObject byId(const QJsonArray &records, qint64 id)
{
    for (const QJsonValue &value : records) {
        if (value.toObject().value("id").toInteger() == id)
            return value.toObject();
    }
    return {};
}

// Asks the back-end anew on every call, which lets QTRY_COMPARE poll it until a task has changed
// the record.
QJsonObject website(qint64 id)
{
    return wait(getWebsite({.web_id = id})).object("web");
}

// web.add as the install screens send it.
BackendReply addSite(qint64 hostId, const QString &domain, qint64 gid = 1, qint64 sslAuto = 0)
{
    // The spaces around the account name are deliberate: addThenSearch() expects "admin" back, so
    // they must be cut off on the way. "ssl" goes out false even when ssl_auto names a certificate
    // choice; HTTPS is expected to be on once the install has ended.
    Request request{{"method", "web.add"},     {"gid", gid},
                    {"host_id", hostId},       {"domain", domain},
                    {"app_base", "WordPress"}, {"app_pack", "/tmp/p.vsx.gz"},
                    {"title", "新站-副标题"},  {"image", ""},
                    {"a_user", " admin "},     {"a_pwd", " Secret-123 "},
                    {"a_email", "a@b.c"},      {"ssl", false},
                    {"ssl_auto", sslAuto}};
    return wait(requestBackend(std::move(request)));
}

// Leaves every part of the filter unset, so a batch call made with it is bounded by the selection
// alone: all websites under check_all, else the ticked ones.
WebsiteFilter noFilter()
{
    return {};
}
} // namespace

// Each test function, and each data row of batchSelections(), runs between its own init() and
// cleanup(). Records, groups and task durations set in one therefore do not reach the next, and
// totals can be written as fixed numbers.
class TestSitesStandin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void demoRecords();
    void addThenSearch();
    void pagingAndFilters();
    void deleteBySelection();
    void batchSelections_data();
    void batchSelections();
    void tasksRunAndStop();
    void groups();
    void editAndAccount();
    void serverSitesAndImport();
    void siteFiles();
    void sqlAndTdkRuns();
    void pickerLists();
    void keptAcrossRestart();
    void manyWebsitesSwitch();

private:
    // Reaches past the requests into the running service, to seed websites, set how long tasks
    // last and read which runs were recorded. It is looked up on each call, so no test keeps a
    // reference to the store of an earlier fixture.
    SiteStore &store() { return SiteStore::of(m_standin->service()); }

    // Owned for the length of one test: built in init() and released in cleanup(), so it is null
    // in between.
    std::unique_ptr<StandinFixture> m_standin;
};

void TestSitesStandin::init()
{
    m_standin = std::make_unique<StandinFixture>();
    // When this check fails, Qt Test skips the test function itself, so the tests can use
    // m_standin without checking it.
    QVERIFY(m_standin->start());
}

void TestSitesStandin::cleanup()
{
    // Qt Test calls cleanup() after a failed check too, so the service is torn down however the
    // test ended.
    m_standin.reset();
}

void TestSitesStandin::demoRecords()
{
    // Group 0 does not narrow the search: the total of 34 equals the sum of both groups' counts
    // checked further down.
    const BackendReply first =
        search({.tap = "installed", .gid = 0, .order_by = WebsiteListModel::orderBy()});
    QCOMPARE(first.code(), 0);
    QCOMPARE(first.integer("total"), 34);
    const QJsonArray list = first.records("web_list");
    QCOMPARE(list.size(), 20);
    const QJsonObject top = list.first().toObject();
    for (const char *key :
         {"id", "domain", "title", "image", "app_base", "gid", "host_id", "host_name", "tip", "msg", "status",
          "ssl", "ssl_auto", "a_user", "a_pwd", "path", "article_remain"})
        QVERIFY2(top.contains(QLatin1String(key)), key);
    // The record must not carry the task itself; the screens learn of it through "msg" and the
    // "task" tab.
    QVERIFY(!top.contains("task"));
    QVERIFY(top.value("domain").isArray());

    // Sites over the three demo servers, named as the servers are.
    const QJsonArray servers = wait(searchHosts()).records("host_list");
    // A set of names drops repeats, so 34 websites shrink to the 3 servers they lie on. The limit
    // of 100 matters here, since a default page would leave 14 websites out.
    QSet<QString> names;
    for (const QJsonValue &value : search({}, 100).records("web_list"))
        names.insert(value.toObject().value("host_name").toString());
    QCOMPARE(names.size(), 3);
    for (const QJsonValue &value : servers)
        QVERIFY(names.contains(value.toObject().value("name").toString()));

    // One site runs a task, two carry a notice; two groups.
    QCOMPARE(search({.tap = "task"}).integer("total"), 1);
    QVERIFY(
        !search({.tap = "task"}).records("web_list").first().toObject().value("msg").toString().isEmpty());
    QCOMPARE(search({.tap = "tip"}).integer("total"), 2);
    const QJsonArray groupList = wait(searchSiteGroups()).records("group_list");
    QCOMPARE(groupList.size(), 2);
    // The two counts adding up to 34 means that no website is missing from the groups or counted
    // twice.
    QCOMPARE(groupList.at(0).toObject().value("total_web").toInteger() +
                 groupList.at(1).toObject().value("total_web").toInteger(),
             34);

    // The back-office password: plain before sign-in, enciphered with the session key after.
    const qint64 id = top.value("id").toInteger();
    QCOMPARE(website(id).value("a_pwd"), QJsonValue("Demo-Admin-2025"));
    // The same website is now read a second time with a key in place. The service answers this key
    // for whatever token it is given, so no real sign-in is needed.
    m_standin->service().sessionKeyForToken = [](const QString &) { return kSession; };
    globals().sessionKey = kSession;
    const QString sent = website(id).value("a_pwd").toString();
    QVERIFY(sent != u"Demo-Admin-2025");
    // Passing true deciphers. Getting the plain text back proves that the value was enciphered
    // with this very key and not merely altered.
    QCOMPARE(localCipher(sent, true), QStringLiteral("Demo-Admin-2025"));
}

void TestSitesStandin::addThenSearch()
{
    // Long enough for the checks below to find the website still installing, and short enough for
    // QTRY_COMPARE, which gives up after five seconds by default.
    store().setTaskDurationMs(300);
    // The domains travel as one text parted by ";" and come back as an array, with the capital
    // letter in "New.test" kept.
    const BackendReply added = addSite(1, "New.test;www.new.test", 2, -2);
    QCOMPARE(added.code(), 0);
    const qint64 id = added.object("web").value("id").toInteger();
    QVERIFY(id > 0);

    // Newest first: the new site heads page 1, still installing.
    const QJsonObject top =
        search({.order_by = WebsiteListModel::orderBy()}).records("web_list").first().toObject();
    QCOMPARE(top.value("id").toInteger(), id);
    QCOMPARE(top.value("domain"), QJsonValue(QJsonArray{"New.test", "www.new.test"}));
    QCOMPARE(top.value("status"), QJsonValue(0));
    QVERIFY(top.value("msg").toString().startsWith("正在安装网站"));
    QCOMPARE(top.value("a_user"), QJsonValue("admin"));
    QCOMPARE(top.value("gid"), QJsonValue(2));
    // The 34 demo websites plus the new one.
    QCOMPARE(search().integer("total"), 35);

    // The add-sites dialog's existence check: by server and lower-case domains.
    QCOMPARE(wait(getWebsite({.host_id = 1, .domain = "new.test"})).object("web").value("id").toInteger(),
             id);
    // A domain is taken per server: server 1 holds new.test, while the same question about server
    // 3 finds nothing.
    QVERIFY(wait(getWebsite({.host_id = 3, .domain = "new.test"})).code() != 0);
    // Differs from the stored "New.test" in case alone, so the duplicate check has to ignore case.
    // The call after it fails for another reason: there is no server 99.
    QVERIFY(addSite(1, "NEW.TEST").msg().contains("已存在"));
    QVERIFY(addSite(99, "other.test").code() != 0);

    // The install ends: in service, HTTPS on as chosen, no notice.
    QTRY_COMPARE(website(id).value("status"), QJsonValue(1));
    // One snapshot taken after the status has turned to 1, so the checks that follow all look at
    // the same state of the record.
    const QJsonObject done = website(id);
    QCOMPARE(done.value("msg"), QJsonValue(""));
    QCOMPARE(done.value("tip"), QJsonValue(""));
    QCOMPARE(done.value("ssl"), QJsonValue(true));
    QCOMPARE(done.value("ssl_auto"), QJsonValue(-2));
}

void TestSitesStandin::pagingAndFilters()
{
    // Seeding replaces the demo websites instead of adding to them: the total is 95 afterwards,
    // not 129.
    store().seedMany(95, 0);
    // Every page of 20: no site twice, none missing, the last one short.
    QList<qint64> seen;
    QList<int> sizes;
    // 95 websites fill four pages of 20 and leave 15 for the fifth. The sixth lies past the end:
    // it is empty but still reports the full total, and is not an error.
    for (qint64 page = 1; page <= 6; ++page) {
        const BackendReply reply = search({.page = page, .order_by = WebsiteListModel::orderBy()});
        QCOMPARE(reply.integer("total"), 95);
        sizes.append(int(reply.records("web_list").size()));
        seen += ids(reply.records("web_list"));
    }
    QCOMPARE(sizes, (QList<int>{20, 20, 20, 20, 15, 0}));
    // The pages hold 95 entries together, so 95 distinct ids mean that no website appeared on two
    // pages.
    QCOMPARE(QSet<qint64>(seen.begin(), seen.end()).size(), 95);
    // Oldest first is the same list backwards.
    QList<qint64> reversed = ids(search({.order_by = "web.up_time asc"}, 100).records("web_list"));
    std::reverse(reversed.begin(), reversed.end());
    // Holds only if websites with the same time are also ordered strictly, and in opposite ways
    // for the two directions. A tie broken the same way in both would make the lists differ.
    QCOMPARE(reversed, seen);

    // Seeded websites are split over two groups: 95 give 48 and 47, as 30 give 15 each in
    // deleteBySelection().
    QCOMPARE(search({.gid = 2}).integer("total"), 47);
    const qint64 hostId = search().records("web_list").first().toObject().value("host_id").toInteger();
    const BackendReply byServer = search({.host_id = hostId});
    QCOMPARE(byServer.integer("total"), 32); // 95 over 3 servers: 32, 32, 31
    for (const QJsonValue &value : byServer.records("web_list"))
        QCOMPARE(value.toObject().value("host_id").toInteger(), hostId);
    // Keywords: every word within a domain or the title; the plain keyword as one text.
    QCOMPARE(search({.keyword = "site0001"}).integer("total"), 10); // site00010..19 and site0001x
    // The first word is found in the domain, whatever its case, and the second in the title. The
    // next search shows that a single word without a match drops the website, and that the doubled
    // space adds no condition.
    QCOMPARE(search({.keyword = "SITE00012 副标题"}).integer("total"), 1);
    QCOMPARE(search({.keyword = "site00012  nothing"}).integer("total"), 0);
    // Built by hand instead of through searchWebsites(), to cover the form with a list of statuses
    // and nulls for group and server, which do not narrow the result. The hyphen ends the number:
    // "批量站点7-" matches website 7 but not 70 to 79.
    Request plain{{"method", "web.search"},
                  {"page", 1},
                  {"limit", 10},
                  {"status", RequestValue::list({1, 2})},
                  {"gid", nullptr},
                  {"host_id", nullptr},
                  {"keyword", "批量站点7-"}};
    QCOMPARE(wait(requestBackend(plain)).integer("total"), 1);
    // By ids, in list order, whatever the order asked.
    const QList<qint64> some{seen.at(40), seen.at(2), 999999};
    QCOMPARE(ids(search({.ids = some}, 100).records("web_list")), (QList<qint64>{seen.at(2), seen.at(40)}));
    // Status 0 marks a website still being installed, as addThenSearch() shows; seeded ones are
    // past that.
    QCOMPARE(search({.status = {0}}).integer("total"), 0);
}

void TestSitesStandin::deleteBySelection()
{
    store().seedMany(30, 0);
    const QList<qint64> all = ids(search({}, 100).records("web_list"));
    // All of group 1 (15 sites) but two.
    Request request{{"method", "web.delete"}};
    // A batch request is put together from two parts: the filter says which websites are in view,
    // the selection which of them are meant.
    WebsiteFilter{QStringLiteral("installed"), 1, std::nullopt, {}}.appendTo(request);
    const QList<qint64> groupOne = ids(search({.gid = 1}, 100).records("web_list"));
    // check_all with two unticked ids: 15 websites in group 1 less 2 makes 13 deleted, and 30 less
    // 13 leaves the 17 checked below.
    SelectionState{true, {}, {groupOne.at(0), groupOne.at(5)}}.appendTo(request);
    request.set("del_web", true);
    request.set("del_db", false);
    QCOMPARE(wait(requestBackend(request)).code(), 0);
    QCOMPARE(ids(search({.gid = 1}, 100).records("web_list")),
             (QList<qint64>{groupOne.at(0), groupOne.at(5)}));
    QCOMPARE(search().integer("total"), 17);

    // Ticked ids only, whatever the filter; nothing selected is refused.
    Request ticked{{"method", "web.delete"}};
    WebsiteFilter{QStringLiteral("installed"), 1, std::nullopt, {}}.appendTo(ticked);
    // The last website of the list has to be in group 2, since the first deletion removed the end
    // of group 1. That the total still falls by two, from 17 to 15, shows that ticked ids count
    // even outside the filter's group.
    SelectionState{false, {all.last(), groupOne.at(0)}, {}}.appendTo(ticked);
    QCOMPARE(wait(requestBackend(ticked)).code(), 0);
    QCOMPARE(search().integer("total"), 15);
    Request none{{"method", "web.delete"}};
    // A default selection has check_all off and no ids. It must be refused rather than read as
    // "everything", and the unchanged total of 15 proves that nothing was deleted.
    SelectionState{}.appendTo(none);
    QVERIFY(wait(requestBackend(none)).code() != 0);
    QCOMPARE(search().integer("total"), 15);
}

void TestSitesStandin::batchSelections_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("kind");
    const QStringList methods{"web.ssl.apply", "code.web.insert", "code.link.insert", "web.tip.clear", "web.delete"};
    const QStringList kinds{"ticked", "all", "all but two", "nothing", "only unticked"};
    for (const QString &method : methods) {
        for (const QString &kind : kinds)
            QTest::addRow("%s, %s", qPrintable(method), qPrintable(kind)) << method << kind;
    }
}

// Every batch action acts on exactly the selection within the filter: all of the filter but
// the unticked ones under check_all, else the ticked ones; check_all off without ticked ids is
// refused and changes nothing.
void TestSitesStandin::batchSelections()
{
    QFETCH(QString, method);
    QFETCH(QString, kind);
    store().seedMany(12, 0);
    // The filter below names group 2, so group 1 serves as the control: any of its websites being
    // touched is an error, except the one that is ticked by id.
    const QList<qint64> groupOne = ids(search({.gid = 1}, 100).records("web_list"));
    const QList<qint64> groupTwo = ids(search({.gid = 2}, 100).records("web_list"));
    QCOMPARE(groupTwo.size(), 6);
    // Clearing is seen by a notice disappearing, so each website needs one beforehand. Certificate
    // tasks of 30 ms on all 12 provide them, and the test waits until no task is left before
    // counting.
    if (method == "web.tip.clear") {
        // Every website carries a notice first.
        store().setTaskDurationMs(30);
        QCOMPARE(wait(applyWebsiteSsl(noFilter(), SelectionState{true, {}, {}}, -1)).code(), 0);
        QTRY_COMPARE(search({.tap = "task"}).integer("total"), 0);
        QCOMPARE(search({.tap = "tip"}).integer("total"), 12);
    }
    // From here on tasks outlast the test. The "task" tab then still lists every website the
    // action started on when it is read at the end.
    store().setTaskDurationMs(60000);

    SelectionState selection;
    // Stays empty for "nothing" and "only unticked", which also marks these kinds as the ones to
    // be refused.
    QList<qint64> expected;
    if (kind == "ticked") {
        // One website from each group, so that the ticked one in group 1 lies outside the filter
        // and must be acted on all the same.
        selection = {false, {groupOne.at(0), groupTwo.at(1)}, {}};
        expected = {groupOne.at(0), groupTwo.at(1)};
    } else if (kind == "all") {
        selection = {true, {}, {}};
        expected = groupTwo;
    } else if (kind == "all but two") {
        selection = {true, {}, {groupTwo.at(0), groupTwo.at(4)}};
        expected = groupTwo;
        expected.removeAll(groupTwo.at(0));
        expected.removeAll(groupTwo.at(4));
    } else if (kind == "only unticked") {
        // Unticked ids mean something only under check_all. Without it they select nothing, so the
        // request has to fail like an empty one.
        selection = {false, {}, {groupTwo.at(0)}};
    }

    Request request{{"method", method}};
    const WebsiteFilter filter{QStringLiteral("installed"), 2, std::nullopt, {}};
    // Clearing notices is sent without the tab, the other actions with it, which is how the
    // client's own functions scope these requests.
    RequestScope::appendFilter(request, filter,
                               method == "web.tip.clear" ? RequestScope::Tap::Left : RequestScope::Tap::Sent);
    selection.appendTo(request);
    // Each method needs its own parameter besides the scope. The code and the link group named
    // here have to exist, or the rows expected to succeed would be refused.
    if (method == "web.ssl.apply")
        request.set("ssl_auto", -2);
    else if (method == "code.web.insert")
        request.set("code_id", 1);
    else if (method == "code.link.insert")
        request.set("link_gid", qint64(251016093000));
    else if (method == "web.delete")
        request.set("del_web", false);
    const BackendReply reply = wait(requestBackend(request));
    // Checks both directions at once: success if something was selected, refusal if nothing was.
    QCOMPARE(reply.code() == 0, !expected.isEmpty());

    // What was touched is read from the trace each method leaves: deleted websites are missing,
    // cleared ones have no notice, and the others run a task. After a refusal this must come out
    // empty.
    QList<qint64> affected;
    if (method == "web.delete") {
        const QList<qint64> left = ids(search({}, 100).records("web_list"));
        for (qint64 id : groupOne + groupTwo)
            if (!left.contains(id))
                affected.append(id);
    } else if (method == "web.tip.clear") {
        const QList<qint64> withTip = ids(search({.tap = "tip"}, 100).records("web_list"));
        for (qint64 id : groupOne + groupTwo)
            if (!withTip.contains(id))
                affected.append(id);
    } else {
        affected = ids(search({.tap = "task"}, 100).records("web_list"));
    }
    // Searches answer newest first while the expected ids are in the order they were picked, so
    // both are sorted before comparing.
    std::sort(affected.begin(), affected.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(affected, expected);
}

void TestSitesStandin::tasksRunAndStop()
{
    store().seedMany(10, 0);
    // Leaves time to look at the running tasks and still lets them end well within the wait
    // further down.
    store().setTaskDurationMs(400);
    const QList<qint64> all = ids(search().records("web_list"));

    // HTTPS on two ticked sites: they carry a message on the task tab, then end with HTTPS on
    // and a notice.
    QCOMPARE(wait(applyWebsiteSsl(noFilter(), SelectionState{false, {all.at(0), all.at(1)}, {}}, -3)).code(),
             0);
    const BackendReply running = search({.tap = "task"});
    QCOMPARE(ids(running.records("web_list")), (QList<qint64>{all.at(0), all.at(1)}));
    QVERIFY(
        running.records("web_list").first().toObject().value("msg").toString().startsWith("正在申请SSL证书"));
    // The chosen source is stored as soon as the task starts, whereas "ssl" is checked only after
    // it has ended.
    QCOMPARE(website(all.at(0)).value("ssl_auto"), QJsonValue(-3));
    QTRY_COMPARE(search({.tap = "task"}).integer("total"), 0);
    QCOMPARE(website(all.at(0)).value("ssl"), QJsonValue(true));
    QCOMPARE(website(all.at(0)).value("tip"), QJsonValue("SSL证书申请成功"));
    QCOMPARE(search({.tap = "tip"}).integer("total"), 2);
    // Nothing selected is refused; the choice 0 is no certificate source.
    QVERIFY(wait(applyWebsiteSsl(noFilter(), SelectionState{}, -1)).code() != 0);
    QVERIFY(wait(applyWebsiteSsl(noFilter(), SelectionState{false, {all.at(2)}, {}}, 0)).code() != 0);

    // Per site: state read, HTTPS closed.
    QCOMPARE(wait(getWebsiteSsl(all.at(0))).boolean("ssl"), true);
    QCOMPARE(wait(closeWebsiteSsl(all.at(0))).code(), 0);
    // Closing must leave no trace of the certificate: the state read back equals a default-built
    // one.
    QCOMPARE(SslState::fromReply(wait(getWebsiteSsl(all.at(0)))), SslState{});

    // Clearing notices: the selection without tap.
    QCOMPARE(wait(clearWebsiteTips(noFilter(), SelectionState{true, {}, {all.at(1)}})).code(), 0);
    // Two websites had a notice and one of them was unticked, so exactly that one keeps it.
    QCOMPARE(ids(search({.tap = "tip"}).records("web_list")), QList<qint64>{all.at(1)});
    QVERIFY(wait(clearWebsiteTips(noFilter(), SelectionState{})).code() != 0);

    // Stopping every task of a search stops only the matching sites.
    store().setTaskDurationMs(60000);
    QCOMPARE(wait(insertAdCode(noFilter(), SelectionState{true, {}, {}}, 1)).code(), 0);
    QCOMPARE(search({.tap = "task"}).integer("total"), 10);
    // The domain serves as the keyword. It matches one of the ten websites, so 10 running tasks
    // become 9, and the stopped website carries a notice saying so.
    const QString someDomain = website(all.at(4)).value("domain").toArray().first().toString();
    QCOMPARE(
        wait(stopWebsiteTasks(WebsiteFilter{std::nullopt, std::nullopt, std::nullopt, someDomain})).code(),
        0);
    QCOMPARE(search({.tap = "task"}).integer("total"), 9);
    QCOMPARE(website(all.at(4)).value("tip"), QJsonValue("任务已停止"));
    // One card's task, then all of them.
    QCOMPARE(wait(stopWebsiteTasks(noFilter(), {all.at(5)})).code(), 0);
    QCOMPARE(search({.tap = "task"}).integer("total"), 8);
    QCOMPARE(wait(stopWebsiteTasks(noFilter())).code(), 0);
    QCOMPARE(search({.tap = "task"}).integer("total"), 0);
}

void TestSitesStandin::groups()
{
    QJsonObject form = SiteGroups::newGroup();
    // The spaces are cut off before the name is stored, which is why the same name without them
    // counts as a duplicate below.
    form.insert("name", " 新分组 ");
    const BackendReply added = wait(saveSiteGroup(form));
    QCOMPARE(added.code(), 0);
    const QJsonObject group = added.object("group");
    const qint64 gid = group.value("id").toInteger();
    QCOMPARE(group.value("name"), QJsonValue("新分组"));
    QCOMPARE(group.value("total_web"), QJsonValue(0));
    QVERIFY(wait(saveSiteGroup({{"id", 0}, {"name", "新分组"}})).msg().contains("已存在"));
    // Nothing remains of this name after trimming, so it is refused as empty. Id 0 asks for a new
    // group.
    QVERIFY(wait(saveSiteGroup({{"id", 0}, {"name", "  "}})).code() != 0);

    // A website moved into it counts there.
    const qint64 site = search().records("web_list").first().toObject().value("id").toInteger();
    QCOMPARE(wait(updateWebsite(site, gid)).code(), 0);
    // The refused move must leave the website where it was; the next check finds it still in the
    // new group.
    QVERIFY(wait(updateWebsite(site, 999)).code() != 0);
    QCOMPARE(website(site).value("gid").toInteger(), gid);
    QJsonObject row = byId(wait(searchSiteGroups()).records("group_list"), gid);
    QCOMPARE(row.value("total_web"), QJsonValue(1));

    // Renamed with the whole row; the default group can be neither renamed nor deleted.
    row.insert("name", "改名");
    const BackendReply renamed = wait(saveSiteGroup(row));
    QCOMPARE(renamed.code(), 0);
    QCOMPARE(renamed.object("group").value("name"), QJsonValue("改名"));
    QVERIFY(wait(saveSiteGroup({{"id", 1}, {"name", "x"}})).code() != 0);
    QVERIFY(wait(deleteSiteGroup(1)).code() != 0);

    // Deleted: its website falls back to the default group.
    QCOMPARE(wait(deleteSiteGroup(gid)).code(), 0);
    QCOMPARE(byId(wait(searchSiteGroups()).records("group_list"), gid), QJsonObject());
    // Group 1 takes in the websites of deleted groups, which is why it must not be deleted itself.
    QCOMPARE(website(site).value("gid"), QJsonValue(1));
    QVERIFY(wait(deleteSiteGroup(gid)).code() != 0);
}

void TestSitesStandin::editAndAccount()
{
    store().setTaskDurationMs(300);
    const QJsonArray list = search({}, 100).records("web_list");
    const QJsonObject first = list.at(0).toObject();
    const qint64 id = first.value("id").toInteger();
    const QString otherDomain = list.at(1).toObject().value("domain").toArray().first().toString();

    // The title is trimmed and the domain text split at ";". Changed domains also start a
    // replacement task: "msg" is filled at once, and the notice follows when the task ends.
    const BackendReply edited = wait(editWebsite(id, " 新标题-副标题 ", "edited.test;www.edited.test", 2));
    QCOMPARE(edited.code(), 0);
    const QJsonObject web = edited.object("web");
    QCOMPARE(web.value("domain"), QJsonValue(QJsonArray{"edited.test", "www.edited.test"}));
    QCOMPARE(web.value("title"), QJsonValue("新标题-副标题"));
    QCOMPARE(web.value("gid"), QJsonValue(2));
    QVERIFY(!web.value("msg").toString().isEmpty());
    QTRY_COMPARE(website(id).value("tip"), QJsonValue("整站域名替换完成"));
    // Another website of the same server holds that domain.
    QCOMPARE(list.at(1).toObject().value("host_id"), first.value("host_id"));
    QVERIFY(wait(editWebsite(id, "t", otherDomain, 2)).msg().contains("已被其他网站使用"));
    QVERIFY(wait(editWebsite(id, "  ", "a.test", 2)).code() != 0);
    // Just a separator and spaces: once split and trimmed, no domain is left, so the edit is
    // refused.
    QVERIFY(wait(editWebsite(id, "t", " ; ", 2)).code() != 0);

    // The back-office account: checked, kept, and sent back enciphered.
    QVERIFY(wait(resetSiteAdmin(id, "ab", "12345")).code() != 0);
    QVERIFY(wait(resetSiteAdmin(id, "abc", "1234")).code() != 0);
    // Both ends get the key before the password is changed, since the reply already carries it
    // enciphered. It is checked there and in a fresh read, with its inner spaces kept.
    m_standin->service().sessionKeyForToken = [](const QString &) { return kSession; };
    globals().sessionKey = kSession;
    const BackendReply reset = wait(resetSiteAdmin(id, "boss", "New pass 1"));
    QCOMPARE(reset.code(), 0);
    QCOMPARE(reset.object("web").value("a_user"), QJsonValue("boss"));
    QCOMPARE(localCipher(reset.object("web").value("a_pwd").toString(), true), QStringLiteral("New pass 1"));
    QCOMPARE(localCipher(website(id).value("a_pwd").toString(), true), QStringLiteral("New pass 1"));
}

void TestSitesStandin::serverSitesAndImport()
{
    const QJsonArray servers = wait(searchHosts()).records("host_list");
    // Zero means "none found yet"; the loop then settles on the lowest server id. The other
    // variable picks a server whose bt_status is 0, meaning its panel is still being installed.
    qint64 first = 0;
    qint64 installing = 0;
    for (const QJsonValue &value : servers) {
        const QJsonObject host = value.toObject();
        const qint64 id = host.value("id").toInteger();
        if (first == 0 || id < first)
            first = id;
        if (host.value("bt_status").toInteger() == 0)
            installing = id;
    }
    // Pages of 100: 150 sites give 100 and 50; a search narrows them.
    const QJsonArray one = wait(searchServerSites(first, 1)).records("web_list");
    const QJsonArray two = wait(searchServerSites(first, 2)).records("web_list");
    QCOMPARE(one.size(), 100);
    // A page counts as the last by its size: 100 entries are a full page, so more may follow,
    // while 50 end the list.
    QVERIFY(!ServerSites::isLastPage(one));
    QCOMPARE(two.size(), 50);
    QVERIFY(ServerSites::isLastPage(two));
    QSet<qint64> seen;
    // The call also adds the ids to the set, so the same page brings nothing new the second time.
    // That lets a caller stop loading when a server repeats a page.
    QVERIFY(ServerSites::bringsNewSites(one, seen));
    QVERIFY(!ServerSites::bringsNewSites(one, seen));
    // Taken from the second page, to show that an entry beyond the first 100 can be imported as
    // well.
    const QJsonObject site = two.first().toObject();
    QVERIFY(site.contains("id") && site.contains("name") && site.contains("path"));
    QCOMPARE(wait(searchServerSites(first, 1, "bt12")).records("web_list").size(), 10); // bt120..bt129
    QVERIFY(wait(searchServerSites(installing, 1)).msg().contains("正在安装宝塔"));

    // Imported, it is a website of that server; twice is refused.
    QCOMPARE(wait(importServerSite(first, site)).code(), 0);
    const QJsonObject imported =
        wait(getWebsite({.host_id = first, .domain = site.value("name").toString()})).object("web");
    QCOMPARE(imported.value("path"), site.value("path"));
    QCOMPARE(imported.value("status"), QJsonValue(1));
    QVERIFY(wait(importServerSite(first, site)).msg().contains("已存在"));

    // A server's websites go with it.
    const qint64 before = search({.host_id = first}).integer("total");
    // Without this, the zero after deleting the server would prove nothing.
    QVERIFY(before > 0);
    QCOMPARE(wait(deleteHost(first)).code(), 0);
    QCOMPARE(search({.host_id = first}).integer("total"), 0);
}

void TestSitesStandin::siteFiles()
{
    // The folder names checked below are WordPress's own, so the first website built on it is
    // used. Finding none gives an empty object, and the checks on its files then fail.
    const QJsonObject wordpress = [] {
        for (const QJsonValue &value : search({}, 100).records("web_list")) {
            if (value.toObject().value("app_base").toString() == u"WordPress")
                return value.toObject();
        }
        return QJsonObject();
    }();
    const qint64 hostId = wordpress.value("host_id").toInteger();
    const QString root = wordpress.value("path").toString();
    const QJsonArray top = wait(searchHostFiles(hostId, root)).records("file_list");
    QVERIFY(top.size() > 3);
    const QJsonObject folder = top.first().toObject();
    QCOMPARE(folder.value("name"), QJsonValue("wp-admin"));
    QCOMPARE(folder.value("is_dir"), QJsonValue(true));
    for (const char *key : {"is_dir", "name", "up_time", "size"})
        QVERIFY2(folder.contains(QLatin1String(key)), key);
    // Folders come before files, so the last entry is a file and must have a size.
    QVERIFY(!top.last().toObject().value("size").toString().isEmpty());

    // Folder by folder, as the browser joins them (a doubled "/" is read as one).
    const QJsonArray below = wait(searchHostFiles(hostId, root + "/wp-content", true)).records("file_list");
    QCOMPARE(below.first().toObject().value("name"), QJsonValue("css"));
    QCOMPARE(wait(searchHostFiles(hostId, root + "/wp-content//css")).records("file_list").size(), 2);
    // Three refusals: a folder that does not exist below css, one missing from the root, and a
    // path outside the website. A refusal is an error code, not an empty list.
    QVERIFY(wait(searchHostFiles(hostId, root + "/wp-content/css/deeper")).code() != 0);
    QVERIFY(wait(searchHostFiles(hostId, root + "/no-such")).code() != 0);
    QVERIFY(wait(searchHostFiles(hostId, "/etc")).code() != 0);
}

void TestSitesStandin::sqlAndTdkRuns()
{
    store().seedMany(6, 0);
    store().setTaskDurationMs(300);
    const QList<qint64> all = ids(search().records("web_list"));
    // The first and fourth website, not neighbours, so a run that took the first two instead would
    // be noticed. Their domains come back in the same order, which the checks by position below
    // rely on.
    const BatchTarget two{WebsiteFilter{QStringLiteral("installed"), std::nullopt, std::nullopt, {}},
                          SelectionState{false, {all.at(0), all.at(3)}, {}}};

    // One block per chosen website, and their domains.
    const BackendReply made = wait(makeSqlScript(two, {}));
    QCOMPARE(made.code(), 0);
    const QStringList domains = JsonRead::textList(made.value("domain_list"));
    QCOMPARE(domains.size(), 2);
    const QStringList blocks = SqlScript::pieces(made.text("script"));
    QCOMPARE(blocks.size(), 2);
    QVERIFY(blocks.at(0).startsWith(domains.at(0) + "\n"));

    // All the same on both; per block on its website only.
    QCOMPARE(wait(runSqlPieces(two, "UPDATE t SET a=1;\n\nUPDATE t SET b=2;", true)).code(), 0);
    QCOMPARE(store().runs("sql").size(), 2);
    QCOMPARE(store().runs("sql").last().toObject().value("web_ids").toArray().size(), 2);
    // Waits for the first runs to end, so that the next one starts on idle websites.
    QTRY_COMPARE(search({.tap = "task"}).integer("total"), 0);
    // With false, the first line of a block names its website. The second domain belongs to
    // all.at(3), so only that website may appear in the recorded run.
    QCOMPARE(wait(runSql(two, domains.at(1) + "\nUPDATE t SET c=3;", false)).code(), 0);
    QCOMPARE(store().runs("sql").last().toObject().value("web_ids"), QJsonValue(QJsonArray{all.at(3)}));
    QVERIFY(wait(runSql(two, "nobody.test\nUPDATE t;", false)).code() != 0);
    QVERIFY(wait(runSql(two, "", true)).code() != 0);

    // The template lists the domains; filled in, it turns into blocks.
    const BackendReply demo = wait(makeSqlExcelDemo(domains));
    QCOMPARE(demo.code(), 0);
    const QString templatePath = QDir::fromNativeSeparators(demo.text("excel_path"));
    QVERIFY(QFileInfo(templatePath).isFile());
    const auto templateRows = XlsxSheet::read(templatePath);
    QVERIFY(templateRows);
    // A heading row and one row per domain; row 1 is therefore the first domain. With the
    // statement column still empty, converting the template is refused.
    QCOMPARE(templateRows->size(), 3);
    QCOMPARE(templateRows->at(1).value(0), domains.at(0));
    QVERIFY(wait(makeSqlFromExcel(templatePath)).msg().contains("没有可执行"));
    // The first domain appears in two rows with another between them, and both statements must
    // land in one block, placed where the domain first occurred. The characters "<", ">" and the
    // quotes have to survive the workbook's XML.
    const QString filled = m_standin->dataPath("填好的.xlsx");
    QVERIFY(XlsxSheet::write(filled, {{"网站域名", "SQL语句"},
                                      {domains.at(0), "UPDATE a SET x=1;"},
                                      {domains.at(1), "UPDATE b SET y=<2>;"},
                                      {domains.at(0), "UPDATE a SET z=\"3\";"}}));
    const BackendReply converted = wait(makeSqlFromExcel(filled));
    QCOMPARE(converted.code(), 0);
    QCOMPARE(converted.text("script"), domains.at(0) + "\nUPDATE a SET x=1;\nUPDATE a SET z=\"3\";\n\n" +
                                           domains.at(1) + "\nUPDATE b SET y=<2>;");
    QVERIFY(wait(makeSqlFromExcel(m_standin->dataPath("missing.xlsx"))).code() != 0);
    // A workbook as spreadsheet programs save it: compressed, shared and rich-text strings, gaps.
    const BackendReply saved = wait(makeSqlFromExcel(qEnvironmentVariable("BRIVELLO_TEST_SOURCE_DIR") + "/sites/data/sql_filled.xlsx"));
    QCOMPARE(saved.code(), 0);
    QCOMPARE(saved.text("script"),
             QStringLiteral("a.test\nUPDATE a SET x=1;\nUPDATE a SET z=3;\n\nb.test\nUPDATE b SET y=2;"));

    // TDK: the current values per website, then set as tasks.
    const BackendReply lines = wait(makeTdkLines(two));
    QCOMPARE(lines.code(), 0);
    // Joining and splitting again must give back the same number of lines, since the user edits
    // them as one text in between.
    QStringList tdk = TdkLines::split(TdkLines::join(lines.array("tdk_list")));
    QCOMPARE(tdk.size(), 2);
    QVERIFY(!TdkLines::firstRefusal(tdk));
    // Five fields parted by "||": domain, title, subtitle, keywords and description. Title and
    // subtitle are stored as one text, so "新标题" and "新副标题" become "新标题-新副标题".
    tdk[0] = domains.at(0) + "||新标题||新副标题||词一,词二||描述";
    QCOMPARE(wait(runTdkLines(tdk)).code(), 0);
    QCOMPARE(store().runs("tdk").last().toObject().value("tdk_list").toArray().size(), 2);
    QTRY_COMPARE(website(all.at(0)).value("title"), QJsonValue("新标题-新副标题"));
    QCOMPARE(website(all.at(0)).value("tip"), QJsonValue("TDK设置完成"));
    const BackendReply again = wait(makeTdkLines(two));
    // Reading the values again yields the very line that was sent, so what is shown for editing
    // can be sent back unchanged.
    QCOMPARE(again.array("tdk_list").first().toString(), tdk.at(0));
    // Three fields where five are needed, whatever its wording says.
    QVERIFY(wait(runTdk({"only||four||fields"})).code() != 0);
}

void TestSitesStandin::pickerLists()
{
    // Keeps the tasks started below running until they are counted.
    store().setTaskDurationMs(60000);
    const BackendReply codes = wait(searchAdCodes());
    QCOMPARE(codes.code(), 0);
    QVERIFY(codes.records("code_list").size() >= 2);
    QCOMPARE(wait(searchAdCodes("统计")).records("code_list").size(), 1);

    // One entry per link group, each with its own id and its group's 12-digit gid.
    const QJsonArray groups = LinkGroups::pickerEntries(wait(searchLinks()).records("link_list"));
    QVERIFY(groups.size() >= 2);
    QSet<qint64> entryIds;
    QSet<QString> gids;
    for (const QJsonValue &value : groups) {
        const QJsonObject entry = value.toObject();
        QVERIFY(entry.value("id").toInteger() != 0);
        entryIds.insert(entry.value("id").toInteger());
        QCOMPARE(entry.value("name").toString().size(), 12);
        gids.insert(entry.value("name").toString());
    }
    QCOMPARE(entryIds.size(), groups.size());
    QCOMPARE(gids.size(), groups.size());
    const qint64 gid = groups.first().toObject().value("gid").toInteger();
    const QJsonArray links = wait(searchLinks({}, gid)).records("link_list");
    QVERIFY(links.size() >= 1);
    for (const QJsonValue &value : links) {
        QCOMPARE(value.toObject().value("gid").toInteger(), gid);
        QVERIFY(value.toObject().contains("txt") && value.toObject().contains("href"));
    }

    // Inserting starts tasks on the selection; an unknown group or code is refused.
    const QList<qint64> all = ids(search({}, 100).records("web_list"));
    // The demo websites already include a running task, so the count is taken beforehand. The rise
    // by two also needs the two chosen websites to be idle at this point.
    const int running = int(search({.tap = "task"}).integer("total"));
    QCOMPARE(
        wait(insertLinkGroup(noFilter(), SelectionState{false, {all.at(10), all.at(11)}, {}}, gid)).code(),
        0);
    QCOMPARE(search({.tap = "task"}).integer("total"), running + 2);
    QVERIFY(wait(insertLinkGroup(noFilter(), SelectionState{false, {all.at(10)}, {}}, 123)).code() != 0);
    QVERIFY(wait(insertAdCode(noFilter(), SelectionState{false, {all.at(12)}, {}}, 999)).code() != 0);

    // Package groups for random packages: two, one and none.
    const QJsonArray packages = wait(searchGroupPackages({1, 2, 3})).records("app_pack_list");
    // Groups 1, 2 and 3 hold 2, 1 and 0 packages, so asking for all three gives 3. An empty group
    // adds nothing and is not an error.
    QCOMPARE(packages.size(), 3);
    QVERIFY(packages.first().toObject().value("id").toInteger() > 0);
    QVERIFY(wait(searchGroupPackages({3})).records("app_pack_list").isEmpty());
}

void TestSitesStandin::keptAcrossRestart()
{
    const qint64 id = addSite(1, "kept.test").object("web").value("id").toInteger();
    QVERIFY(wait(saveSiteGroup({{"id", 0}, {"name", "留下"}})).ok());
    m_standin->stop(); // writes back what changed
    // The same fixture is started again, so the service finds the data it wrote when stopping. The
    // totals are the demo records plus one: 35 websites and 3 groups.
    QVERIFY(m_standin->start());
    QCOMPARE(website(id).value("domain"), QJsonValue(QJsonArray{"kept.test"}));
    QCOMPARE(search().integer("total"), 35);
    QCOMPARE(wait(searchSiteGroups()).records("group_list").size(), 3);
}

void TestSitesStandin::manyWebsitesSwitch()
{
    // The benchmarks start the stand-in with thousands of websites, some running tasks whose
    // message changes every second.
    qputenv("BRIVELLO_STANDIN_SITES", "3000");
    qputenv("BRIVELLO_STANDIN_SITE_TASKS", "50");
    // init() has already started a service without these variables, so it has to be stopped and
    // started again for them to count.
    m_standin->stop();
    QVERIFY(m_standin->start());
    const qint64 total = search().integer("total"); // the websites are made on first use
    // Cleared after the first search, which still needs them, but before the first check: a failed
    // QCOMPARE leaves the function at once and would otherwise pass the variables on to later
    // tests.
    qunsetenv("BRIVELLO_STANDIN_SITES");
    qunsetenv("BRIVELLO_STANDIN_SITE_TASKS");
    QCOMPARE(total, 3000);
    const BackendReply tasks = search({.tap = "task"}, 100);
    QCOMPARE(tasks.integer("total"), 50);
    const QString msg = tasks.records("web_list").first().toObject().value("msg").toString();
    QVERIFY(msg.startsWith("正在执行演示任务"));
    // The message changes every second, so three seconds leave room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(
        search({.tap = "task"}).records("web_list").first().toObject().value("msg") != msg, 3000);
}

// Runs on QCoreApplication, which supplies the event loop the requests need without requiring a
// display.
QTEST_GUILESS_MAIN(TestSitesStandin)
#include "tst_sites_standin.moc"
