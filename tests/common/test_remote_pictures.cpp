// The shared picture loader over a real loopback server: each address is fetched once, failures
// and oversized pictures are not asked for again, and only http(s) addresses are ever fetched.
// What is kept is what the boxes show: copies at each box's size, shared by every box of one
// address and size; a box that grows gets a sharper copy; a box bound to another address never
// shows a picture that comes late for the one before.
#include "common/pictures/package_picture.h"
#include "common/pictures/remote_pictures.h"

#include "core/api_server.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {
QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray plainPng(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return pngOf(image);
}

// A picture that does not compress: a file about as big as its pixels.
QByteArray noisePng(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = QRandomGenerator::global()->generate() | 0xFF000000u;
    }
    return pngOf(image);
}

qsizetype kib(qsizetype bytes)
{
    return bytes / 1024;
}
} // namespace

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
    void keepsCopiesAtTheBoxesSizes();
    void manyBoxesOfOnePictureShareOneCopy();
    void aClosedScreensPicturesAreLetGo();
    void aBoxThatGrowsGetsASharperPicture_data();
    void aBoxThatGrowsGetsASharperPicture();
    void aReboundBoxShowsOnlyItsOwnAddress();
    void aFetchStillOpenAtTheEndLeavesNothingBehind();

private:
    QString address(const QByteArray &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(QString::fromLatin1(path));
    }
    int hits(const QByteArray &path) const { return m_hits.value(path); }
    // Answers the request held longest for path with a plain picture of that colour.
    void release(const QByteArray &path, const QColor &colour);
    // Lets the event loop run on once, so that a picture decoded for the boxes asking is let go.
    static void settle() { QTest::qWait(20); }

    ApiServer m_server;
    QHash<QByteArray, int> m_hits;
    QList<HttpExchangePtr> m_held;
    QHash<QByteArray, QList<HttpExchangePtr>> m_slow;
    QByteArray m_big;
    QByteArray m_noise;
};

void TestRemotePictures::initTestCase()
{
    const QByteArray png = plainPng(QSize(8, 6), Qt::red);
    QVERIFY(!png.isEmpty());
    m_big = plainPng(QSize(1600, 1200), Qt::darkGreen);
    m_noise = noisePng(QSize(640, 480));
    QVERIFY(m_noise.size() > 800 * 1024);

    m_server.setFileHandler([this, png](const HttpExchangePtr &exchange) {
        const QByteArray path = exchange->path;
        const int hit = ++m_hits[path];
        if (path.startsWith("/picture"))
            exchange->respond(200, "image/png", png);
        else if (path.startsWith("/big"))
            exchange->respond(200, "image/png", m_big);
        else if (path.startsWith("/noise"))
            exchange->respond(200, "image/png", m_noise);
        else if (path.startsWith("/again-held") && hit > 1)
            m_slow[path].append(exchange);
        else if (path.startsWith("/again-held"))
            exchange->respond(200, "image/png", m_big);
        else if (path.startsWith("/slow"))
            m_slow[path].append(exchange);
        else if (path.startsWith("/blue"))
            exchange->respond(200, "image/png", plainPng(QSize(8, 6), Qt::blue));
        else if (path == "/not-a-picture")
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

void TestRemotePictures::release(const QByteArray &path, const QColor &colour)
{
    QTRY_VERIFY(!m_slow.value(path).isEmpty());
    m_slow[path].takeFirst()->respond(200, "image/png", plainPng(QSize(8, 6), colour));
}

void TestRemotePictures::loadsEachAddressOnce()
{
    RemotePictures &pictures = RemotePictures::instance();
    QSignalSpy loaded(&pictures, &RemotePictures::pictureLoaded);
    const QString url = address("/picture-once");

    // Two boxes asking while the first fetch runs make one request, whether or not they have
    // their size yet.
    QVERIFY(pictures.picture(url, QSize()).isNull());
    QVERIFY(pictures.picture(url, QSize(80, 60)).isNull());
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(loaded.at(0).at(0).toString(), url);

    // Once loaded, it is there at once, without asking again; smaller than its box, it is kept
    // whole.
    QCOMPARE(pictures.picture(url, QSize(80, 60)).size(), QSize(8, 6));
    settle();
    QCOMPARE(pictures.picture(url, QSize(80, 60)).size(), QSize(8, 6));
    QCOMPARE(pictures.picture(url, QSize(4, 3)).size(), QSize(4, 3));
    QTest::qWait(50);
    QCOMPARE(hits("/picture-once"), 1);
    QCOMPARE(loaded.size(), 1);
}

void TestRemotePictures::failuresAreNotAskedForAgain_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("not a picture") << QByteArray("/not-a-picture");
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

    QVERIFY(pictures.picture(url, QSize(80, 60)).isNull());
    if (!path.isEmpty())
        QTRY_COMPARE(hits(path), 1);
    // Settled: a later ask, at any size, neither fetches nor brings a picture.
    QTest::qWait(200);
    QVERIFY(pictures.picture(url, QSize(80, 60)).isNull());
    QVERIFY(pictures.picture(url, QSize(160, 120)).isNull());
    QVERIFY(pictures.picture(url, QSize()).isNull());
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
    QVERIFY(RemotePictures::instance().picture(url, QSize(80, 60)).isNull());
    QVERIFY(RemotePictures::instance().picture(url, QSize()).isNull());
    QTest::qWait(50);
    QCOMPARE(int(m_hits.size()), before);
}

void TestRemotePictures::keepsCopiesAtTheBoxesSizes()
{
    RemotePictures &pictures = RemotePictures::instance();
    QSignalSpy loaded(&pictures, &RemotePictures::pictureLoaded);
    const QString url = address("/big-sizes");
    const qsizetype before = pictures.heldKiB();
    QVERIFY(pictures.picture(url, QSize(200, 150)).isNull());
    QTRY_COMPARE(loaded.size(), 1);

    // Each box gets its own size, the same copy for the same size, and a box of other
    // proportions is filled (cut evenly, not squeezed).
    const QImage box = pictures.picture(url, QSize(200, 150));
    QCOMPARE(box.size(), QSize(200, 150));
    QCOMPARE(pictures.picture(url, QSize(200, 150)).cacheKey(), box.cacheKey());
    const QImage square = pictures.picture(url, QSize(90, 90));
    QCOMPARE(square.size(), QSize(90, 90));
    QCOMPARE(QColor(square.pixel(0, 0)), QColor(Qt::darkGreen));
    const QImage badge = pictures.picture(url, QSize(18, 30), RemotePictures::Fit::Stretch);
    QCOMPARE(badge.size(), QSize(18, 30));

    // The decoded picture at its full size (7,500 KiB) is let go: the copies and the file stay.
    settle();
    const qsizetype copies = kib(box.sizeInBytes()) + kib(square.sizeInBytes()) + kib(badge.sizeInBytes());
    QVERIFY2(pictures.heldKiB() - before <= copies + kib(m_big.size()) + 3,
             qPrintable(QString::number(pictures.heldKiB() - before)));
    // Asked again after that, a new size is made from the file kept, without a second fetch.
    QCOMPARE(pictures.picture(url, QSize(120, 90)).size(), QSize(120, 90));
    QTest::qWait(50);
    QCOMPARE(hits("/big-sizes"), 1);
}

void TestRemotePictures::manyBoxesOfOnePictureShareOneCopy()
{
    RemotePictures &pictures = RemotePictures::instance();
    const QString url = address("/big-shared");
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    const auto addBox = [&] {
        auto *box = new PackagePicture(url);
        box->setFixedSize(160, 120);
        column->addWidget(box);
        return box;
    };
    PackagePicture *first = addBox();
    const qsizetype before = pictures.heldKiB();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(first->hasPicture());
    QCOMPARE(first->picture().size(), QSize(160, 120) * first->devicePixelRatioF());
    settle();
    const qsizetype oneBox = pictures.heldKiB() - before;
    QVERIFY2(oneBox <= kib(first->picture().sizeInBytes()) + kib(m_big.size()) + 2, qPrintable(QString::number(oneBox)));

    // Eleven more boxes of the same picture and size cost nothing more: they hold that one copy.
    QList<PackagePicture *> boxes{first};
    for (int i = 0; i < 11; ++i)
        boxes.append(addBox());
    for (PackagePicture *box : std::as_const(boxes)) {
        QTRY_VERIFY(box->hasPicture());
        QCOMPARE(box->picture().cacheKey(), first->picture().cacheKey());
    }
    settle();
    QCOMPARE(pictures.heldKiB() - before, oneBox);
    QCOMPARE(hits("/big-shared"), 1);
}

void TestRemotePictures::aClosedScreensPicturesAreLetGo()
{
    RemotePictures &pictures = RemotePictures::instance();
    const QString shown = address("/big-stays");
    const QString closed = address("/big-closed");
    QWidget staying;
    auto *stays = new PackagePicture(shown, &staying);
    stays->setGeometry(0, 0, 160, 120);
    staying.show();
    QVERIFY(QTest::qWaitForWindowExposed(&staying));
    QTRY_VERIFY(stays->hasPicture());
    settle();
    const qsizetype before = pictures.heldKiB();

    auto screen = std::make_unique<QWidget>();
    auto *box = new PackagePicture(closed, screen.get());
    box->setGeometry(0, 0, 160, 120);
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    QTRY_VERIFY(box->hasPicture());
    settle();
    const qsizetype copy = kib(box->picture().sizeInBytes());
    QVERIFY(pictures.heldKiB() >= before + copy);

    // The screen closes: its copy goes, the file stays; the box still shown keeps its own.
    screen.reset();
    pictures.dropUnshown();
    QVERIFY2(pictures.heldKiB() <= before + kib(m_big.size()) + 1, qPrintable(QString::number(pictures.heldKiB())));
    QVERIFY(!pictures.picture(shown, QSize(160, 120)).isNull());
    QCOMPARE(pictures.picture(shown, QSize(160, 120)).cacheKey(), stays->picture().cacheKey());

    // Opened again, it gets its picture from the file kept, without a fetch.
    QWidget again;
    auto *back = new PackagePicture(closed, &again);
    back->setGeometry(0, 0, 160, 120);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QTRY_VERIFY(back->hasPicture());
    QCOMPARE(back->picture().size(), QSize(160, 120) * back->devicePixelRatioF());
    QCOMPARE(hits("/big-closed"), 1);
}

void TestRemotePictures::aBoxThatGrowsGetsASharperPicture_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("fileLetGo");
    QTest::newRow("file kept") << QByteArray("/big-grows") << false;
    // Pictures fetched since have pushed the file out: it is fetched again, and the box keeps
    // the picture it has until then.
    QTest::newRow("file let go") << QByteArray("/again-held-grows") << true;
}

void TestRemotePictures::aBoxThatGrowsGetsASharperPicture()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, fileLetGo);
    QWidget window;
    window.resize(500, 400);
    auto *box = new PackagePicture(address(path), &window);
    box->setGeometry(0, 0, 100, 75);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const qreal ratio = box->devicePixelRatioF();
    QTRY_VERIFY(box->hasPicture());
    QCOMPARE(box->picture().size(), QSize(100, 75) * ratio);
    settle();

    if (fileLetGo) {
        // More than the files kept can hold: 20 files of 900 KiB and more.
        RemotePictures &pictures = RemotePictures::instance();
        QSignalSpy loaded(&pictures, &RemotePictures::pictureLoaded);
        for (int i = 0; i < 20; ++i)
            QVERIFY(pictures.picture(address("/noise-" + QByteArray::number(i)), QSize(10, 10)).isNull());
        QTRY_COMPARE(loaded.size(), 20);
        settle();
    }

    box->resize(400, 300);
    if (fileLetGo) {
        QTRY_COMPARE(m_slow.value(path).size(), 1);
        QTest::qWait(50);
        QVERIFY(box->hasPicture());
        QCOMPARE(box->picture().size(), QSize(100, 75) * ratio);
        m_slow[path].takeFirst()->respond(200, "image/png", m_big);
    }
    QTRY_COMPARE(box->picture().size(), QSize(400, 300) * ratio);
    QCOMPARE(hits(path), fileLetGo ? 2 : 1);

    // Shrinking asks for nothing: the sharper copy held serves the smaller box.
    const qint64 held = box->picture().cacheKey();
    box->resize(200, 150);
    QTest::qWait(300);
    QCOMPARE(box->picture().cacheKey(), held);
    QCOMPARE(hits(path), fileLetGo ? 2 : 1);
}

void TestRemotePictures::aReboundBoxShowsOnlyItsOwnAddress()
{
    QWidget window;
    auto *box = new PackagePicture(address("/slow-first"), &window);
    box->setGeometry(0, 0, 80, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy loaded(&RemotePictures::instance(), &RemotePictures::pictureLoaded);

    // Bound to another row while its picture is on the way: the late one is not shown.
    QTRY_COMPARE(m_slow.value("/slow-first").size(), 1);
    box->setAddress(address("/blue-second"));
    QTRY_VERIFY(box->hasPicture());
    QCOMPARE(QColor(box->picture().pixel(0, 0)), QColor(Qt::blue));
    release("/slow-first", Qt::red);
    QTRY_COMPARE(loaded.size(), 2);
    QTest::qWait(50);
    QCOMPARE(box->address(), address("/blue-second"));
    QCOMPARE(QColor(box->picture().pixel(0, 0)), QColor(Qt::blue));

    // Bound to a row whose picture is still on the way: the one before goes at once.
    box->setAddress(address("/slow-third"));
    QVERIFY(box->showsPlaceholder());
    QTRY_COMPARE(m_slow.value("/slow-third").size(), 1);
    release("/slow-third", Qt::red);
    QTRY_VERIFY(box->hasPicture());
    QCOMPARE(QColor(box->picture().pixel(0, 0)), QColor(Qt::red));

    // Bound back to one already loaded: it shows at once, without a fetch.
    box->setAddress(address("/blue-second"));
    QVERIFY(box->hasPicture());
    QCOMPARE(QColor(box->picture().pixel(0, 0)), QColor(Qt::blue));
    QCOMPARE(hits("/blue-second"), 1);
}

void TestRemotePictures::aFetchStillOpenAtTheEndLeavesNothingBehind()
{
    // The application ends with this fetch open; under the sanitizers nothing may leak from it.
    QVERIFY(RemotePictures::instance().picture(address("/held"), QSize()).isNull());
    QTRY_COMPARE(m_held.size(), 1);
    // A held picture keeps no other address waiting.
    QSignalSpy loaded(&RemotePictures::instance(), &RemotePictures::pictureLoaded);
    QVERIFY(RemotePictures::instance().picture(address("/picture-after-held"), QSize()).isNull());
    QTRY_COMPARE(loaded.size(), 1);
}

QTEST_MAIN(TestRemotePictures)
#include "test_remote_pictures.moc"
