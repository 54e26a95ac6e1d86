// The stand-in's ad pictures and link groups over its wire: a file dropped onto an ad's image
// area becomes an address only when it is a picture, copied under the name of its detected
// format and served as that picture alone; a link delete without a valid link id is refused
// rather than taken for the delete of the whole group.
#include "base/backend_link.h"
#include "codes/code_requests.h"
#include "support/raw_http.h"
#include "support/standin_fixture.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
// Runs an event loop until the coroutine has finished, so the test can go on in plain sequence
// while network replies are still processed. The task is moved because it cannot be copied.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Encodes a small blue picture in memory. The format argument alone decides the bytes, which lets
// a row pair JPEG bytes with a .png name.
QByteArray picture(const char *format)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

const QByteArray kPage = "<!DOCTYPE html><html><body><script>alert(document.cookie)</script></body></html>";
// An SVG is an image by name but can carry a script that runs when it is opened as a page, so it
// is expected to be refused like the HTML page.
const QByteArray kSvg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"6\">"
                        "<script>alert(document.cookie)</script><rect width=\"8\" height=\"6\"/></svg>";

// A link group of the demo data and its links.
constexpr qint64 kDemoGroup = 251016093000;

// Asks the service afresh at each call and keeps the order of its answer. The delete test compares
// whole lists, so a changed order would count as a difference.
QList<qint64> groupLinkIds(qint64 gid)
{
    QList<qint64> ids;
    for (const QJsonValue &link : wait(searchLinks(QString(), gid)).records("link_list"))
        ids.append(link.toObject().value("id").toInteger());
    return ids;
}
} // namespace

class TestAdCodesStandin final : public QObject
{
    Q_OBJECT

private slots:
    void droppedFilesBecomePicturesOnly_data();
    void droppedFilesBecomePicturesOnly();
    void onlyPicturesAreServed_data();
    void onlyPicturesAreServed();
    void linkDeleteNeedsAValidId_data();
    void linkDeleteNeedsAValidId();
};

// An empty media type marks a row whose file must be refused; its suffix is then not used.
void TestAdCodesStandin::droppedFilesBecomePicturesOnly_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("mediaType");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("a PNG") << "广告.png" << picture("PNG") << QByteArray("image/png") << ".png";
    // The content decides, not the name: the address ends in .jpg and the type is image/jpeg
    // although the file was called .png.
    QTest::newRow("a JPEG named .png") << "广告.png" << picture("JPEG") << QByteArray("image/jpeg") << ".jpg";
    QTest::newRow("a BMP without a suffix") << "广告" << picture("BMP") << QByteArray("image/bmp") << ".bmp";
    QTest::newRow("an HTML page") << "广告.html" << kPage << QByteArray() << QString();
    QTest::newRow("an HTML page named .png") << "广告.png" << kPage << QByteArray() << QString();
    QTest::newRow("an SVG with a script") << "广告.svg" << kSvg << QByteArray() << QString();
    QTest::newRow("a document dropped by mistake")
        << "报价.pdf" << QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << >>\n%%EOF\n") << QByteArray()
        << QString();
}

void TestAdCodesStandin::droppedFilesBecomePicturesOnly()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, mediaType);
    QFETCH(QString, suffix);
    StandinFixture standin;
    QVERIFY(standin.start());
    QTemporaryDir files;
    const QString path = QDir(files.path()).filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Closing writes out what is still buffered; imageUrl() is given only the path, so the bytes
    // must be on disk by then.
    file.close();

    const BackendReply reply = wait(imageUrl(path));
    if (mediaType.isEmpty()) {
        QVERIFY(!reply.ok());
        QVERIFY(!reply.msg().isEmpty());
        QVERIFY(reply.text("url").isEmpty());
        // A refusal must leave no copy behind. The list is also empty when the folder was never
        // created.
        QVERIFY(QDir(standin.dataPath("ad_pictures")).entryList(QDir::Files).isEmpty());
        return;
    }
    QVERIFY2(reply.ok(), qPrintable(reply.msg()));
    const QUrl url(reply.text("url"));
    // The address must lead to the service started for this row, since the request below takes
    // only its path and uses that service's port.
    QCOMPARE(url.port(), int(standin.service().port()));
    QVERIFY2(url.path().endsWith(suffix), qPrintable(url.path()));
    const std::optional<RawHttp::Response> served = RawHttp::get(standin.service().port(), url.path().toUtf8());
    QVERIFY(served);
    QCOMPARE(served->status, 200);
    QCOMPARE(served->contentType, mediaType);
    // The bytes come back unchanged, so the picture is copied and not encoded again.
    QCOMPARE(served->body, bytes);
}

// What the pictures' folder holds besides pictures (copies an earlier run made of any dropped
// file, the service's records) is never served from it.
void TestAdCodesStandin::onlyPicturesAreServed_data()
{
    QTest::addColumn<QString>("leftName");
    QTest::addColumn<QByteArray>("leftBytes");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("an old copy of a page") << "7.html" << kPage << QByteArray("/upload/ad/7.html") << 404;
    QTest::newRow("an old copy of an SVG") << "8.svg" << kSvg << QByteArray("/upload/ad/8.svg") << 404;
    // The counterpart of the refused rows: a file put straight into the folder is served when it
    // is a picture, so the 404s above do not come merely from its being unknown to the service.
    QTest::newRow("an old copy of a picture") << "9.png" << picture("PNG") << QByteArray("/upload/ad/9.png") << 200;
    // Aims at the records file one level above the folder. The next row does the same with the
    // dots percent-encoded, which become ".." once decoded.
    QTest::newRow("../") << "9.png" << picture("PNG") << QByteArray("/upload/ad/../code_relations.json") << 404;
    QTest::newRow("%2e%2e/") << "9.png" << picture("PNG") << QByteArray("/upload/ad/%2e%2e/code_relations.json") << 404;
}

void TestAdCodesStandin::onlyPicturesAreServed()
{
    QFETCH(QString, leftName);
    QFETCH(QByteArray, leftBytes);
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    StandinFixture standin;
    QVERIFY(standin.start());
    // The records of the pictures' numbering are written beside the folder.
    QTemporaryDir files;
    const QString source = QDir(files.path()).filePath("a.png");
    QFile sourceFile(source);
    QVERIFY(sourceFile.open(QIODevice::WriteOnly) && sourceFile.write(picture("PNG")) > 0);
    sourceFile.close();
    // This upload is needed first: it makes the service create its picture folder and the records
    // file. Without it the file below could not be written.
    QVERIFY(wait(imageUrl(source)).ok());
    // If the file were missing, the rows that step out of the folder would get their 404 for the
    // wrong reason.
    QVERIFY(QFileInfo::exists(standin.dataPath("code_relations.json")));
    // Written directly into the folder, past the check that an upload goes through, as a leftover
    // copy would be.
    QFile left(QDir(standin.dataPath("ad_pictures")).filePath(leftName));
    QVERIFY(left.open(QIODevice::WriteOnly) && left.write(leftBytes) == leftBytes.size());
    left.close();

    const std::optional<RawHttp::Response> response = RawHttp::get(standin.service().port(), path);
    QVERIFY(response);
    QCOMPARE(response->status, status);
    if (status == 200)
        QVERIFY(response->contentType.startsWith("image/"));
}

void TestAdCodesStandin::linkDeleteNeedsAValidId_data()
{
    QTest::addColumn<QStringList>("linkIds");
    QTest::addColumn<bool>("refused");
    QTest::newRow("zero") << QStringList{"0"} << true;
    QTest::newRow("negative") << QStringList{"-3"} << true;
    QTest::newRow("not a number") << QStringList{"abc"} << true;
    QTest::newRow("a number with text after it") << QStringList{"12abc"} << true;
    QTest::newRow("empty text") << QStringList{""} << true;
    QTest::newRow("several, none valid") << QStringList{"0", "x", ""} << true;
    // The marker <first> is replaced in the test, because the real id is known only after the
    // service has been asked.
    QTest::newRow("a valid id among invalid ones") << QStringList{"0", "<first>"} << false;
}

void TestAdCodesStandin::linkDeleteNeedsAValidId()
{
    QFETCH(QStringList, linkIds);
    QFETCH(bool, refused);
    StandinFixture standin;
    QVERIFY(standin.start());
    const QList<qint64> before = groupLinkIds(kDemoGroup);
    // Two links are needed so that deleting the first leaves one to compare with; with a single
    // link, deleting it could not be told from deleting the whole group.
    QCOMPARE(before.size(), 2);
    linkIds.replaceInStrings("<first>", QString::number(before.first()));
    // The request is put together by hand so that the ids go out as text exactly as the row gives
    // them, including ones that are not numbers.
    Request request{{"method", "code.link.delete"},
                    {"link_gid", kDemoGroup},
                    {"link_ids", RequestValue::textList(linkIds)},
                    {"web_id", 0}};
    const BackendReply reply = BackendReply::decode(QCoro::waitFor(callBackend(std::move(request))));
    if (refused) {
        QVERIFY(!reply.ok());
        QVERIFY(!reply.msg().isEmpty());
        // Comparing the full list shows that nothing was deleted, neither one link nor the group.
        QCOMPARE(groupLinkIds(kDemoGroup), before);
    } else {
        QVERIFY2(reply.ok(), qPrintable(reply.msg()));
        // The valid id is carried out and the invalid "0" beside it is passed over: the first link
        // is gone, the last one remains.
        QCOMPARE(groupLinkIds(kDemoGroup), QList<qint64>{before.last()});
    }
}

QTEST_GUILESS_MAIN(TestAdCodesStandin)
#include "tst_ad_codes_standin.moc"
