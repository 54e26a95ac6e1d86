// The shared picture loader over a real loopback server: each address is fetched once, failures
// and oversized pictures are not asked for again, and only http(s) addresses are ever fetched.
#include "common/remote_pictures.h"

#include "core/api_server.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

class TestRemotePictures final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void loadsEachAddressOnce();
    void failuresAreNotAskedForAgain_data();
    void failuresAreNotAskedForAgain();
    void fetchesOnlyWebAddresses_data();
    void fetchesOnlyWebAddresses();
    void aFetchStillOpenAtTheEndLeavesNothingBehind();

private:
    QString address(const QByteArray &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(QString::fromLatin1(path));
    }
    int hits(const QByteArray &path) const { return m_hits.value(path); }

    ApiServer m_server;
    QHash<QByteArray, int> m_hits;
    QList<HttpExchangePtr> m_held;
};

void TestRemotePictures::initTestCase()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));

    m_server.setFileHandler([this, png](const HttpExchangePtr &exchange) {
        const QByteArray path = exchange->path;
        ++m_hits[path];
        if (path.startsWith("/picture"))
            exchange->respond(200, "image/png", png);
        else if (path == "/noise")
            exchange->respond(200, "image/png", "not a picture at all");
        else if (path == "/missing")
            exchange->respond(404, "text/plain", "gone");
        else if (path == "/huge")
            exchange->respond(200, "image/png", png + QByteArray(RemotePictures::maxBytes + 1, '\0'));
        else if (path == "/held")
            m_held.append(exchange);
        else
            return false;
        return true;
    });
    QVERIFY(m_server.listen(0));
}

void TestRemotePictures::loadsEachAddressOnce()
{
    RemotePictures &pictures = RemotePictures::instance();
    QSignalSpy loaded(&pictures, &RemotePictures::pictureLoaded);
    const QString url = address("/picture-once");

    // Two boxes asking while the first fetch runs make one request.
    QVERIFY(pictures.picture(url).isNull());
    QVERIFY(pictures.picture(url).isNull());
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(loaded.at(0).at(0).toString(), url);
    QCOMPARE(loaded.at(0).at(1).value<QImage>().size(), QSize(8, 6));

    // Once loaded, it is there at once, without asking again.
    QCOMPARE(pictures.picture(url).size(), QSize(8, 6));
    QTest::qWait(50);
    QCOMPARE(hits("/picture-once"), 1);
    QCOMPARE(loaded.size(), 1);
}

void TestRemotePictures::failuresAreNotAskedForAgain_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("not a picture") << QByteArray("/noise");
    QTest::newRow("not found") << QByteArray("/missing");
    QTest::newRow("bigger than the limit") << QByteArray("/huge");
    QTest::newRow("no such server") << QByteArray();
}

void TestRemotePictures::failuresAreNotAskedForAgain()
{
    QFETCH(QByteArray, path);
    RemotePictures &pictures = RemotePictures::instance();
    QSignalSpy loaded(&pictures, &RemotePictures::pictureLoaded);
    // Port 9 on loopback has no listener: the connection is refused.
    const QString url = path.isEmpty() ? QStringLiteral("http://127.0.0.1:9/picture") : address(path);

    QVERIFY(pictures.picture(url).isNull());
    if (!path.isEmpty())
        QTRY_COMPARE(hits(path), 1);
    // Settled: a later ask neither fetches nor brings a picture.
    QTest::qWait(200);
    QVERIFY(pictures.picture(url).isNull());
    QTest::qWait(100);
    if (!path.isEmpty())
        QCOMPARE(hits(path), 1);
    QCOMPARE(loaded.size(), 0);
}

void TestRemotePictures::fetchesOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << QString();
    QTest::newRow("local file") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/picture");
    QTest::newRow("no host") << QStringLiteral("http:///picture");
    QTest::newRow("not an address") << QStringLiteral("javascript:alert(1)");
}

void TestRemotePictures::fetchesOnlyWebAddresses()
{
    QFETCH(QString, url);
    QVERIFY(!RemotePictures::isWebAddress(url));
    const int before = int(m_hits.size());
    QVERIFY(RemotePictures::instance().picture(url).isNull());
    QTest::qWait(50);
    QCOMPARE(int(m_hits.size()), before);
}

void TestRemotePictures::aFetchStillOpenAtTheEndLeavesNothingBehind()
{
    // The application ends with this fetch open; under the sanitizers nothing may leak from it.
    QVERIFY(RemotePictures::instance().picture(address("/held")).isNull());
    QTRY_COMPARE(m_held.size(), 1);
    // A held picture keeps no other address waiting.
    QSignalSpy loaded(&RemotePictures::instance(), &RemotePictures::pictureLoaded);
    QVERIFY(RemotePictures::instance().picture(address("/picture-after-held")).isNull());
    QTRY_COMPARE(loaded.size(), 1);
}

QTEST_MAIN(TestRemotePictures)
#include "test_remote_pictures.moc"
