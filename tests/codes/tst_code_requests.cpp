// The ad code and link group requests as the back-end receives them (every field in order, ids
// of 12 digits exact), the link deletes that must never go out as the delete of a whole group,
// and the gid of a new link group.
#include "codes/code_requests.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

using RequestCall = QCoro::Task<BackendReply> (*)();
// Registering the function pointer type with Qt's meta-type system lets it be a column of the data
// tables and come back through QFETCH. The rows hold a function to call rather than a running task
// because Qt Test fills the table before init() runs. A request started there would go out before
// the fake back-end is in place.
Q_DECLARE_METATYPE(RequestCall)

namespace {
// Twelve digits do not fit in 32 bits, so a narrowing to int anywhere on the way changes the
// number in the compared lines. As a namespace constant it can be used in the row lambdas without
// a capture, which would stop them converting to a function pointer.
const qint64 kGid = 251016093000;

// Runs a nested event loop until the task ends, so a test reads as straight code. The task is
// move-only, hence the std::move.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
} // namespace

class TestCodeRequests final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fields_data();
    void fields();
    void linkDeletesRefusedLocally_data();
    void linkDeletesRefusedLocally();
    void newGid_data();
    void newGid();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeBackend> m_fake;
};

void TestCodeRequests::init()
{
    // Built anew for each data row, so the recorded requests start out empty and the counts below
    // concern one call. The environment and its settings come first, then the fake that takes the
    // back-end's place.
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
}

void TestCodeRequests::cleanup()
{
    // Torn down in the reverse order of init(): the fake goes while the environment it was set up
    // in still exists.
    m_fake.reset();
    m_env.reset();
}

void TestCodeRequests::fields_data()
{
    // Each row pairs a call with the exact field lines expected, order included. The unary plus
    // turns the lambda into a plain function pointer, which RequestCall then names as the column's
    // type.
    QTest::addColumn<RequestCall>("call");
    QTest::addColumn<QStringList>("lines");
    const QString gid = QString::number(kGid);

    QTest::newRow("get") << RequestCall(+[] { return getAdCode(kGid); })
                         << QStringList{"method=code.web.get", "id=" + gid};
    // The setup object travels as one field of compact JSON text. QJsonObject keeps its keys
    // sorted, so "file" comes before "image" although the row gives them the other way round. The
    // quote in a'b goes out unescaped.
    QTest::newRow("save: setup as JSON text, raw values") << RequestCall(+[] {
        return saveAdCode(7, QJsonObject{{"id", 7},
                                         {"base", "左侧栏广告"},
                                         {"setup", QJsonObject{{"image", QJsonArray{"a'b", ""}}, {"file", ""}}},
                                         {"script", "x();"}});
    }) << QStringList{"method=code.web.save", "id=7", "base=左侧栏广告",
                      R"(setup={"file":"","image":["a'b",""]})", "script=x();"};
    QTest::newRow("delete") << RequestCall(+[] { return deleteAdCode(3); })
                            << QStringList{"method=code.web.delete", "id=3"};
    // The search text is split at each single space: "a  b" with two spaces gives "a", an empty
    // part and "b", and the empty part is sent too.
    QTest::newRow("carrying sites, searched") << RequestCall(+[] { return searchAdCodeSites(3, "a  b", 2); })
                                              << QStringList{"method=code.web.relation", "code_id=3", "keywords=a",
                                                             "keywords=", "keywords=b", "page=2"};
    // With no search text the keywords field is left out altogether, not sent empty.
    QTest::newRow("carrying sites, no search") << RequestCall(+[] { return searchAdCodeSites(3, "", 1); })
                                               << QStringList{"method=code.web.relation", "code_id=3", "page=1"};
    QTest::newRow("remove from a site") << RequestCall(+[] { return removeAdCodeFromSite(3, 9); })
                                        << QStringList{"method=code.web.remove", "code_id=3", "web_id=9"};
    QTest::newRow("image address") << RequestCall(+[] { return imageUrl("/tmp/广告 1.png"); })
                                   << QStringList{"method=image.url.get", "image_path=/tmp/广告 1.png"};
    // The object has no id, and the request fills in id=0 ahead of the other fields.
    QTest::newRow("link save") << RequestCall(+[] {
        return saveLink(QJsonObject{{"gid", kGid}, {"txt", "建站"}, {"href", "https://a.example"}});
    }) << QStringList{"method=code.link.save", "id=0", "gid=" + gid, "txt=建站", "href=https://a.example"};
    QTest::newRow("link group sites") << RequestCall(+[] { return searchLinkGroupSites(kGid, "x", 1); })
                                      << QStringList{"method=code.link.relation", "link_gid=" + gid, "keywords=x",
                                                     "page=1"};
    // This row and the next two share one method and differ only in their fields: link_ids with
    // web_id=0 deletes links, a web_id alone takes the group off a site, and the gid alone deletes
    // the whole group. A dropped field would therefore turn one kind of delete into another.
    QTest::newRow("delete links") << RequestCall(+[] { return deleteLinks(kGid, {11, 12}); })
                                  << QStringList{"method=code.link.delete", "link_gid=" + gid, "link_ids=11",
                                                 "link_ids=12", "web_id=0"};
    QTest::newRow("remove group from a site") << RequestCall(+[] { return removeLinkGroupFromSite(kGid, 5); })
                                              << QStringList{"method=code.link.delete", "link_gid=" + gid, "web_id=5"};
    QTest::newRow("delete group") << RequestCall(+[] { return deleteLinkGroup(kGid); })
                                  << QStringList{"method=code.link.delete", "link_gid=" + gid};
}

void TestCodeRequests::fields()
{
    QFETCH(RequestCall, call);
    QFETCH(QStringList, lines);
    const BackendReply reply = wait(call());
    // No reply was set for the method, so this relies on the fake answering with code 0 by
    // default.
    QCOMPARE(reply.code(), 0);
    const QList<ReceivedRequest> received = m_fake->requests();
    QCOMPARE(received.size(), 1);
    // Compares whole lists, so an extra, missing or reordered field fails as well as a wrong
    // value.
    QCOMPARE(received.first().fieldLines(), lines);
}

void TestCodeRequests::linkDeletesRefusedLocally_data()
{
    QTest::addColumn<RequestCall>("call");
    QTest::addColumn<bool>("ok");
    QTest::newRow("links of gid 0") << RequestCall(+[] { return deleteLinks(0, {1}); }) << false;
    QTest::newRow("links of a negative gid") << RequestCall(+[] { return deleteLinks(-4, {1}); }) << false;
    // An empty list counts as success although nothing is sent. The other rows are refusals, which
    // is why the table needs the ok column.
    QTest::newRow("no link ids: nothing to do") << RequestCall(+[] { return deleteLinks(kGid, {}); }) << true;
    QTest::newRow("site removal, gid 0") << RequestCall(+[] { return removeLinkGroupFromSite(0, 5); }) << false;
    QTest::newRow("site removal, no site") << RequestCall(+[] { return removeLinkGroupFromSite(kGid, 0); })
                                           << false;
    QTest::newRow("group delete, gid 0") << RequestCall(+[] { return deleteLinkGroup(0); }) << false;
}

void TestCodeRequests::linkDeletesRefusedLocally()
{
    QFETCH(RequestCall, call);
    QFETCH(bool, ok);
    const BackendReply reply = wait(call());
    QCOMPARE(reply.ok(), ok);
    // A refusal must bring a message of its own, since no back-end reply exists to supply one.
    if (!ok)
        QVERIFY(!reply.msg().isEmpty());
    // This holds for the successful row too: whatever the result, no request may have left.
    QVERIFY(m_fake->requests().isEmpty());
}

void TestCodeRequests::newGid_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<qint64>("gid");
    // The gid is the time written as year since 2000, month, day, hour, minute and second, two
    // digits each, read as one number: 25 10 16 19 30 45 gives 251016193045.
    QTest::newRow("two digits everywhere") << QDateTime(QDate(2025, 10, 16), QTime(19, 30, 45)) << qint64(251016193045);
    QTest::newRow("leading zeros inside") << QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)) << qint64(250102030405);
    // 09 12 31 23 59 59 loses its leading zero as a number, leaving eleven digits: 91231235959.
    QTest::newRow("year's zero vanishes") << QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59))
                                          << qint64(91231235959);
    // The year part is 0 and disappears, and so does the zero of the month: 00 01 01 00 00 00
    // becomes 101000000.
    QTest::newRow("year 2000, midnight") << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)) << qint64(101000000);
    // The year part is 100 here, not the last two digits 00, so the gid grows to thirteen digits
    // and stays above those of earlier years.
    QTest::newRow("year 2100") << QDateTime(QDate(2100, 6, 7), QTime(8, 9, 10)) << qint64(1000607080910);
}

void TestCodeRequests::newGid()
{
    QFETCH(QDateTime, time);
    QFETCH(qint64, gid);
    QCOMPARE(LinkGroups::newGid(time), gid);
}

// The requests need an event loop but no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestCodeRequests)
#include "tst_code_requests.moc"
