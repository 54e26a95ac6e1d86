// The stand-in's site packages as the client's request functions meet them: basic, catalogue
// and local lists with stable ids, the pictures it serves itself, imports and deletes, package
// groups, the export of a website as a task that ends in a new package, and the size of a
// local picture.
#include "base/backend_link.h"
#include "building/package_requests.h"
#include "site_store.h"
#include "sites/site_requests.h"
#include "support/standin_fixture.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs the event loop until the task ends, so a test reads top to bottom while network replies are
// still delivered. The task is moved in because it cannot be copied.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Going through QVariant turns numbers into text as well, so a total of 2 compares as "2". A
// record without the key adds an empty string, which keeps the list as long as the records.
QStringList field(const QJsonArray &records, const QString &key)
{
    QStringList out;
    for (const QJsonValue &value : records)
        out.append(value.toObject().value(key).toVariant().toString());
    return out;
}

// The address is taken by value because the coroutine outlives the expression that started it. The
// status pointer must stay valid until the task ends, which holds when the caller blocks in
// wait(). Without an HTTP answer the status is 0.
QCoro::Task<QByteArray> fetch(QString address, int *status)
{
    QNetworkReply *reply = BackendLink::network().get(QNetworkRequest(QUrl(address)));
    co_await reply;
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // The reply is released only after its status and body have been read, and through the event
    // loop, as it may still be delivering signals.
    reply->deleteLater();
    co_return body;
}

// Builds the file in memory, so the test can write these bytes to disk and later compare them with
// what comes back.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before it is saved.
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestPackagesStandin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsAndCatalogue_data();
    void listsAndCatalogue();
    void servesItsPictures();
    void importAndDelete();
    void groups();
    void exportEndsInAPackage();
    void pictureSize();

private:
    std::unique_ptr<StandinFixture> m_standin;
};

// Qt Test calls this before each test and each data row. The fixed numbers below, four local
// packages and three groups, hold only because the data starts afresh.
void TestPackagesStandin::init()
{
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
}

void TestPackagesStandin::cleanup()
{
    m_standin.reset();
}

// The catalogue holds 120 packages in pages of 50, so page 3 has the last 20 and page 4 is empty
// while the total stays 120. One category has 24 packages, and two together have 48, which still
// fit on one page.
void TestPackagesStandin::listsAndCatalogue_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QJsonArray>("categories");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("total");

    QTest::newRow("first page") << 1 << QJsonArray() << 50 << 120;
    QTest::newRow("last page") << 3 << QJsonArray() << 20 << 120;
    QTest::newRow("past the end") << 4 << QJsonArray() << 0 << 120;
    QTest::newRow("one category") << 1 << QJsonArray{2} << 24 << 24;
    QTest::newRow("two categories, second page") << 1 << QJsonArray{2, 5} << 48 << 48;
}

void TestPackagesStandin::listsAndCatalogue()
{
    QFETCH(int, page);
    QFETCH(QJsonArray, categories);
    QFETCH(int, rows);
    QFETCH(int, total);

    const BackendReply basic = wait(searchBasicPackages());
    QCOMPARE(basic.code(), 0);
    QCOMPARE(field(basic.records("app_list"), "name"), (QStringList{"WordPress", "ZBlog", "EYouCms"}));
    for (const QJsonValue &value : basic.records("app_list")) {
        QVERIFY(value.toObject().value("is_basic").toBool());
        QVERIFY(value.toObject().value("path").toString().endsWith(".vsx.gz"));
    }

    const BackendReply local = wait(searchLocalPackages());
    const QJsonArray kept = local.records("app_pack_list");
    QCOMPARE(kept.size(), 4);
    // A second request must give the same ids in the same order, since the client refers to
    // packages across separate requests.
    QCOMPARE(field(kept, "id"), field(wait(searchLocalPackages()).records("app_pack_list"), "id"));
    for (const QJsonValue &value : kept) {
        QVERIFY(value.toObject().value("id").toInteger() > 0);
        // Only the basic list marks its records with is_basic, and local packages must not carry
        // the key at all.
        QVERIFY(!value.toObject().contains("is_basic"));
    }

    const BackendReply catalogue = wait(searchAgentPackages(page, categories));
    QCOMPARE(catalogue.records("app_list").size(), rows);
    QCOMPARE(catalogue.integer("total"), total);
    for (const QJsonValue &value : catalogue.records("app_list")) {
        // With a filter, each row must belong to one of the requested categories. Without one
        // there is nothing to compare.
        if (!categories.isEmpty())
            QVERIFY(categories.contains(value.toObject().value("cid")));
    }
    QCOMPARE(wait(searchAgentCategories()).records("cate_list").size(), 5);
}

void TestPackagesStandin::servesItsPictures()
{
    const QJsonArray kept = wait(searchLocalPackages()).records("app_pack_list");
    const QString address = kept.first().toObject().value("image").toString();
    const quint16 port = m_standin->service().port();
    QVERIFY(address.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    int status = 0;
    const QByteArray bytes = wait(fetch(address, &status));
    QCOMPARE(status, 200);
    QImage picture;
    QVERIFY(picture.loadFromData(bytes));
    QVERIFY(picture.width() > 0);
    // A package without a picture has an empty image; another path is not served.
    QCOMPARE(kept.last().toObject().value("image").toString(), QString());
    wait(fetch(QStringLiteral("http://127.0.0.1:%1/standin/picture/../x.png").arg(port), &status));
    QCOMPARE(status, 404);
    wait(fetch(QStringLiteral("http://127.0.0.1:%1/other").arg(port), &status));
    QCOMPARE(status, 404);
}

void TestPackagesStandin::importAndDelete()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("企业站.vsx.gz");
    QFile archive(path);
    QVERIFY(archive.open(QIODevice::WriteOnly));
    archive.write("packed site");
    archive.close();

    const BackendReply added = wait(addPackage(path));
    QCOMPARE(added.code(), 0);
    QVERIFY(!added.msg().isEmpty());
    QJsonArray kept = wait(searchLocalPackages()).records("app_pack_list");
    QCOMPARE(kept.size(), 5);
    // A new package goes to the end of the list, named after its file without the .vsx.gz ending.
    const QJsonObject imported = kept.last().toObject();
    QCOMPARE(imported.value("name").toString(), QStringLiteral("企业站"));
    QCOMPARE(imported.value("path").toString(), path);
    // The same archive again is not kept twice; a missing file and a wrong name are refused.
    QCOMPARE(wait(addPackage(path)).code(), 0);
    QCOMPARE(wait(searchLocalPackages()).records("app_pack_list").size(), 5);
    QVERIFY(wait(addPackage(folder.filePath("missing.vsx.gz"))).code() != 0);
    QVERIFY(wait(addPackage(QString())).code() != 0);

    QCOMPARE(wait(deletePackage(imported.value("md5").toString())).code(), 0);
    kept = wait(searchLocalPackages()).records("app_pack_list");
    QCOMPARE(kept.size(), 4);
    QVERIFY(!field(kept, "md5").contains(imported.value("md5").toString()));
    // A second delete of the same md5 is refused, and so is an empty md5.
    QVERIFY(wait(deletePackage(imported.value("md5").toString())).code() != 0);
    QVERIFY(wait(deletePackage(QString())).code() != 0);
}

// Takes one group through creating, renaming, look-up and deletion beside the three demo groups,
// whose totals are 2, 1 and 0.
void TestPackagesStandin::groups()
{
    const QJsonArray demo = wait(searchPackageGroups()).records("group_list");
    QCOMPARE(field(demo, "total"), (QStringList{"2", "1", "0"}));
    const QStringList md5s = field(wait(searchLocalPackages()).records("app_pack_list"), "md5");

    // No id is given, so this creates a group. The reply carries the new id, which the later calls
    // need.
    const BackendReply saved = wait(savePackageGroup("新组", {md5s.at(1), md5s.at(3)}));
    QCOMPARE(saved.code(), 0);
    const QJsonObject group = saved.object("group");
    const qint64 id = group.value("id").toInteger();
    QVERIFY(id > 0);
    QCOMPARE(group.value("total").toInteger(), 2);
    QCOMPARE(wait(getPackageGroup(id)).object("group").value("name").toString(), QStringLiteral("新组"));

    // Renamed with one package less; a package deleted from the computer leaves the total.
    const BackendReply updated = wait(savePackageGroup("改名", {md5s.at(3)}, id));
    QCOMPARE(updated.object("group").value("id").toInteger(), id);
    QCOMPARE(updated.object("group").value("total").toInteger(), 1);
    // The three refusals are an empty name, an empty package list and an id that does not exist.
    QVERIFY(wait(savePackageGroup("", {md5s.at(3)})).code() != 0);
    QVERIFY(wait(savePackageGroup("空", {})).code() != 0);
    QVERIFY(wait(savePackageGroup("无", {md5s.at(3)}, 999)).code() != 0);

    // The random install's look-up: the packages of chosen groups, 0 for all.
    QCOMPARE(field(wait(searchGroupPackages({id})).records("app_pack_list"), "md5"), QStringList{md5s.at(3)});
    QCOMPARE(wait(searchGroupPackages({0})).records("app_pack_list").size(), 4);
    // Several ids give the packages of all those groups together, here the four local ones.
    QCOMPARE(wait(searchGroupPackages({1, 2, id})).records("app_pack_list").size(), 4);

    // Deleting the group's only package brings its total to 0, but the group itself stays until it
    // is deleted by id.
    QCOMPARE(wait(deletePackage(md5s.at(3))).code(), 0);
    QCOMPARE(wait(getPackageGroup(id)).object("group").value("total").toInteger(), 0);
    QCOMPARE(wait(deletePackageGroup(id)).code(), 0);
    QVERIFY(wait(getPackageGroup(id)).code() != 0);
    QVERIFY(wait(deletePackageGroup(id)).code() != 0);
    QCOMPARE(wait(searchPackageGroups()).records("group_list").size(), 3);
}

// The export request is answered at once and the work goes on afterwards, so the test looks at the
// state while the task runs and again after it has ended.
void TestPackagesStandin::exportEndsInAPackage()
{
    // The delay of 300 ms keeps the task running long enough for the two checks that follow the
    // request: the message on the website and the list still at four.
    m_standin->service().area("packages").insert("export_delay_ms", 300);
    const qint64 webId = wait(searchWebsites(20, {})).records("web_list").first().toObject().value("id").toInteger();
    QJsonObject form{{"web_id", webId}, {"name", "导出的站"}, {"version", "1.2.3"}, {"desc", "简介"},
                     {"image_path", ""}, {"dep_name", "开发者"}, {"dep_site", "https://dev.example.com"}};
    QCOMPARE(wait(exportWebsite(form)).code(), 0);
    // A task message on the website while it runs, then the new local package.
    QVERIFY(!wait(getWebsite({.web_id = webId})).object("web").value("msg").toString().isEmpty());
    QCOMPARE(wait(searchLocalPackages()).records("app_pack_list").size(), 4);
    // The list is requested again on each poll until the fifth package appears.
    QTRY_COMPARE(wait(searchLocalPackages()).records("app_pack_list").size(), 5);
    const QJsonObject made = wait(searchLocalPackages()).records("app_pack_list").last().toObject();
    QCOMPARE(made.value("name").toString(), QStringLiteral("导出的站"));
    QCOMPARE(made.value("version").toString(), QStringLiteral("1.2.3"));
    QCOMPARE(made.value("dep_site").toString(), QStringLiteral("https://dev.example.com"));

    form.insert("web_id", 987654);
    QVERIFY(wait(exportWebsite(form)).code() != 0);
    // The valid website is put back before the name is emptied, so each refusal has a single
    // cause.
    form.insert("web_id", webId);
    form.insert("name", "");
    QVERIFY(wait(exportWebsite(form)).code() != 0);
}

// The reply gives the picture's width and height along with its content, so a caller can apply a
// size rule without decoding the image itself.
void TestPackagesStandin::pictureSize()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("预览.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = png(400, 300);
    file.write(bytes);
    file.close();

    const BackendReply reply = wait(getImageBase64(path));
    QCOMPARE(reply.code(), 0);
    QCOMPARE(reply.integer("width"), 400);
    QCOMPARE(reply.integer("height"), 300);
    // Decoding must give back the very bytes of the file, so the picture is passed on unchanged
    // and not encoded again.
    QCOMPARE(QByteArray::fromBase64(reply.text("base64").toLatin1()), bytes);

    // The ending says PNG but the content is plain text, so a refusal here shows that the content
    // is examined, not just the name.
    QFile text(folder.filePath("not.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("plain words");
    text.close();
    QVERIFY(wait(getImageBase64(text.fileName())).code() != 0);
    QVERIFY(wait(getImageBase64(folder.filePath("missing.png"))).code() != 0);
}

QTEST_MAIN(TestPackagesStandin)
#include "tst_packages_standin.moc"
