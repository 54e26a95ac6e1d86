// The stand-in back-end's image library as the client's request functions meet it: albums saved,
// renamed and deleted with their images; uploads stored under names of the service's own and
// served only from its data folder; covers, keyword searches over one album or all of them.
#include "articles/article_ai_requests.h"
#include "articles/article_filter.h"
#include "articles/article_requests.h"
#include "articles/image_requests.h"
#include "base/backend_link.h"
#include "support/raw_http.h"
#include "support/standin_fixture.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>

namespace {
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

FilePart png(const QString &name)
{
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return FilePart{.fileName = name, .mediaType = "image/png", .bytes = buffer.data()};
}

QList<qint64> idsOf(const BackendReply &reply, const QString &key)
{
    QList<qint64> ids;
    for (const QJsonValue &value : reply.records(key))
        ids.append(value.toObject().value("id").toInteger());
    return ids;
}

// GET of a path on the service's port: the status and the body.
std::pair<int, QByteArray> fetch(const QString &path)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(globals().backendBaseUrl + path)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return {status, body};
}
// The pictures of a body, in order.
QStringList picturesIn(const QString &body)
{
    QStringList sources;
    static const QRegularExpression source(QStringLiteral("<img src=\"([^\"]+)\""));
    for (auto it = source.globalMatch(body); it.hasNext();)
        sources.append(it.next().captured(1));
    return sources;
}
} // namespace

class TestImagesStandin final : public QObject
{
    Q_OBJECT

private slots:
    void albums();
    void uploadsAreStoredUnderOwnNames();
    void pathsOutOfTheFolderAreNotServed_data();
    void pathsOutOfTheFolderAreNotServed();
    void searchAndKeywords();
    void articlesTakeTheChosenAlbumsImages();
};

void TestImagesStandin::albums()
{
    StandinFixture standin;
    QVERIFY(standin.start());
    BackendReply reply = wait(searchImageAlbums());
    QCOMPARE(reply.code(), 0);
    const qint64 demoCount = reply.records("album_list").size();
    QVERIFY(demoCount > 0);

    QCOMPARE(wait(saveImageAlbum(0, "  ")).msg(), QStringLiteral("请输入相册名称"));
    reply = wait(saveImageAlbum(0, "旅行"));
    QCOMPARE(reply.code(), 0);
    const QJsonObject added = reply.object("album");
    const qint64 id = added.value("id").toInteger();
    QCOMPARE(added.value("name").toString(), QStringLiteral("旅行"));
    QCOMPARE(added.value("thumbnail").toString(), QString());
    // The newest album first.
    QCOMPARE(idsOf(wait(searchImageAlbums()), "album_list").first(), id);

    reply = wait(saveImageAlbum(id, "出游"));
    QCOMPARE(reply.object("album").value("name").toString(), QStringLiteral("出游"));
    QCOMPARE(wait(saveImageAlbum(9999, "无")).code(), 1);

    QCOMPARE(wait(uploadImage(id, png("a.png"))).code(), 0);
    QCOMPARE(wait(deleteImageAlbum(id)).code(), 0);
    QCOMPARE(wait(deleteImageAlbum(id)).code(), 1);
    QCOMPARE(wait(searchImages(1, {}, {})).value("total").toInteger(), 0);
    QCOMPARE(wait(searchImageAlbums()).records("album_list").size(), demoCount);
}

void TestImagesStandin::uploadsAreStoredUnderOwnNames()
{
    StandinFixture standin;
    QVERIFY(standin.start());
    const qint64 albumId = wait(saveImageAlbum(0, "头像")).object("album").value("id").toInteger();

    // A sent name is never a path of the service's.
    BackendReply reply = wait(uploadImage(albumId, png("../../evil.png")));
    QCOMPARE(reply.code(), 0);
    const QJsonObject image = reply.object("image");
    const QString path = image.value("path").toString();
    QVERIFY2(path.startsWith("/upload/images/") && !path.contains("evil"), qPrintable(path));
    QVERIFY(!QFileInfo::exists(QDir(standin.dataPath("")).filePath("../evil.png")));
    // Served from the data folder, as it was sent.
    const auto [status, body] = fetch(path);
    QCOMPARE(status, 200);
    QCOMPARE(body, png("x").bytes);
    // Dot segments as sent, not as the client's network library would clean them away.
    QCOMPARE(RawHttp::get(standin.service().port(), "/upload/images/../images.json").value_or(RawHttp::Response{}).status, 404);
    QCOMPARE(fetch("/upload/images/999.png").first, 404);
    // The album's cover is its newest image.
    for (const QJsonValue &album : wait(searchImageAlbums()).records("album_list")) {
        if (album.toObject().value("id").toInteger() == albumId)
            QCOMPARE(album.toObject().value("thumbnail").toString(), path);
    }

    // What is not a picture, an empty part or an unknown album is refused.
    QCOMPARE(wait(uploadImage(albumId, FilePart{.fileName = "a.png", .bytes = "no picture"})).code(), 1);
    QCOMPARE(wait(uploadImage(albumId, FilePart{.fileName = "a.png"})).code(), 1);
    QCOMPARE(wait(uploadImage(424242, png("a.png"))).code(), 1);

    // A delete takes the file and gives the album its previous cover.
    QCOMPARE(wait(deleteImage(image.value("id").toInteger())).code(), 0);
    QCOMPARE(fetch(path).first, 404);
    for (const QJsonValue &album : wait(searchImageAlbums()).records("album_list")) {
        if (album.toObject().value("id").toInteger() == albumId)
            QCOMPARE(album.toObject().value("thumbnail").toString(), QString());
    }
}

// A path that climbs out of the pictures' folder, written as a browser or a script may send it,
// never reaches a file of the data folder (here the images' own records).
void TestImagesStandin::pathsOutOfTheFolderAreNotServed_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("../") << QByteArray("/upload/images/../images.json");
    QTest::newRow("%2e%2e/") << QByteArray("/upload/images/%2e%2e/images.json");
    QTest::newRow("%2E%2E%2F") << QByteArray("/upload/images/%2E%2E%2Fimages.json");
    QTest::newRow("..%2f") << QByteArray("/upload/images/..%2fimages.json");
    QTest::newRow("../ twice") << QByteArray("/upload/images/1/../../images.json");
    QTest::newRow(".. with a query") << QByteArray("/upload/images/../images.json?x=1.png");
}

void TestImagesStandin::pathsOutOfTheFolderAreNotServed()
{
    QFETCH(QByteArray, path);
    StandinFixture standin;
    QVERIFY(standin.start());
    const qint64 albumId = wait(saveImageAlbum(0, "头像")).object("album").value("id").toInteger();
    const QString served = wait(uploadImage(albumId, png("a.png"))).object("image").value("path").toString();
    QVERIFY(QFileInfo::exists(standin.dataPath("images.json")));
    // The same socket way reaches a picture that is there.
    const std::optional<RawHttp::Response> picture = RawHttp::get(standin.service().port(), served.toUtf8());
    QVERIFY(picture);
    QCOMPARE(picture->status, 200);

    const std::optional<RawHttp::Response> response = RawHttp::get(standin.service().port(), path);
    QVERIFY(response);
    QCOMPARE(response->status, 404);
    QVERIFY(!response->body.contains("album_id"));
}

void TestImagesStandin::searchAndKeywords()
{
    StandinFixture standin;
    QVERIFY(standin.start());
    const qint64 first = wait(saveImageAlbum(0, "一")).object("album").value("id").toInteger();
    const qint64 second = wait(saveImageAlbum(0, "二")).object("album").value("id").toInteger();
    QList<qint64> ids;
    for (int i = 0; i < 23; ++i)
        ids.append(wait(uploadImage(i < 21 ? first : second, png("p.png"))).object("image").value("id").toInteger());

    BackendReply reply = wait(setImageKeywords(ids.at(0), {"海边", " 蓝天 ", "", "海边"}));
    QCOMPARE(reply.code(), 0);
    QCOMPARE(reply.object("image").value("keywords").toArray(), (QJsonArray{"海边", "蓝天"}));
    QCOMPARE(reply.object("image").value("keyword_list").toArray(),
             (QJsonArray{QJsonObject{{"name", "海边"}}, QJsonObject{{"name", "蓝天"}}}));
    wait(setImageKeywords(ids.at(22), {"海"}));
    QCOMPARE(wait(setImageKeywords(99999, {"x"})).code(), 1);

    // Pages of 20, the newest first; no album means all albums.
    reply = wait(searchImages(1, {first}, {}));
    QCOMPARE(reply.value("total").toInteger(), 21);
    QCOMPARE(reply.records("image_list").size(), 20);
    QCOMPARE(idsOf(reply, "image_list").first(), ids.at(20));
    QCOMPARE(wait(searchImages(2, {first}, {})).records("image_list").size(), 1);
    QCOMPARE(wait(searchImages(1, {}, {})).value("total").toInteger(), 23);
    QCOMPARE(idsOf(wait(searchImages(1, {}, "海")), "image_list"), (QList<qint64>{ids.at(22), ids.at(0)}));
    QCOMPARE(idsOf(wait(searchImages(1, {first}, "海 蓝天")), "image_list"), (QList<qint64>{ids.at(0)}));
}

// The editor's image action and the bulk picture task insert the chosen albums' images, one at
// each insertion point, in album order (those with one of the keywords when any has one); a bulk
// run goes on where its previous article left off; drawn pictures only for albums without images.
void TestImagesStandin::articlesTakeTheChosenAlbumsImages()
{
    StandinFixture standin;
    QVERIFY(standin.start());
    globals().setBackendConfig(StandinService::defaultConfig()); // each save goes out once
    const qint64 first = wait(saveImageAlbum(0, "甲")).object("album").value("id").toInteger();
    const qint64 second = wait(saveImageAlbum(0, "乙")).object("album").value("id").toInteger();
    const qint64 empty = wait(saveImageAlbum(0, "空")).object("album").value("id").toInteger();
    const auto upload = [](qint64 album, const QStringList &keywords) {
        const QJsonObject image = wait(uploadImage(album, png("a.png"))).object("image");
        wait(setImageKeywords(image.value("id").toInteger(), keywords));
        return image.value("path").toString();
    };
    const QString a1 = upload(first, {"海"});
    const QString a2 = upload(first, {"山"});
    const QString b1 = upload(second, {"海", "城"});
    QVERIFY(!a1.isEmpty() && a1 != a2);

    const QString body = QStringLiteral("<p>一段</p><p>二段</p><p>三段</p><p>四段</p>");
    const auto inserted = [&body](const QList<qint64> &albums, const QStringList &keywords) {
        const ArticleImageInsert options{.album_ids = albums, .every = 1};
        return picturesIn(wait(insertArticleImages(body, keywords, options)).text("res"));
    };
    QCOMPARE(inserted({second, first}, {}), (QStringList{b1, a1, a2, b1}));
    QCOMPARE(inserted({first, second}, {"海"}), (QStringList{a1, b1, a1, b1}));
    QCOMPARE(inserted({first}, {"无此词"}), (QStringList{a1, a2, a1, a2}));
    const QString drawn = QStringLiteral("/standin/picture/album%1.png").arg(empty);
    QCOMPARE(inserted({empty}, {}), (QStringList{drawn, drawn, drawn, drawn}));

    // A bulk run of two articles of two insertion points each.
    QList<qint64> articles;
    for (const char *title : {"配图一", "配图二"}) {
        const BackendReply saved = wait(requestBackend(
            Request{{"method", "article.save"}, {"title", title}, {"content", "<p>一段</p><p>二段</p>"}}));
        articles.append(saved.object("article").value("id").toInteger());
    }
    const QString arg = QStringLiteral(R"({"album_ids":[%1,%2],"every":1,"replace":true})").arg(second).arg(first);
    QVERIFY(wait(addArticleTask(SelectionState{false, articles, {}}, ArticleFilter{.tab = 0}, "配图", arg)).ok());
    QTRY_VERIFY_WITH_TIMEOUT(wait(getArticle(articles.last())).object("article").value("status").toInteger() == 1,
                             15000);
    QList<QStringList> pictures;
    for (const qint64 id : articles) {
        const QJsonObject article = wait(getArticle(id)).object("article");
        pictures.append(picturesIn(article.value("content").toString()));
        QCOMPARE(article.value("thumbnail").toString(), pictures.last().first());
    }
    QCOMPARE(pictures, (QList<QStringList>{{b1, a1}, {a2, b1}}));
}

QTEST_GUILESS_MAIN(TestImagesStandin)
#include "tst_images_standin.moc"
