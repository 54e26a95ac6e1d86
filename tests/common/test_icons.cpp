// The tinted SVG icons: drawn in their colour at exactly the size asked for, one pixmap per size
// kept with the icon, greyed when disabled.
#include "common/pictures/icons.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

class TestIcons final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawnInColourAtSize_data();
    void drawnInColourAtSize();
    void onePixmapPerSize();
    void disabledIsGreyed();
    void missingFileGivesNoIcon();

private:
    QString m_square;
    QTemporaryDir m_dir;
};

void TestIcons::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A filled square with a transparent margin of a quarter on each side.
    m_square = m_dir.filePath(QStringLiteral("square.svg"));
    QFile file(m_square);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
               R"(<rect x="6" y="6" width="12" height="12" fill="currentColor"/></svg>)");
}

void TestIcons::drawnInColourAtSize_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QSize>("drawn");
    // The sizes the screens ask for, between and beyond any fixed row of sizes.
    QTest::newRow("13") << QSize(13, 13) << QColor(0x4F, 0x46, 0xE5) << QSize(13, 13);
    QTest::newRow("18") << QSize(18, 18) << QColor(0xE5, 0x39, 0x35) << QSize(18, 18);
    QTest::newRow("36") << QSize(36, 36) << QColor(0x43, 0xA0, 0x47) << QSize(36, 36);
    QTest::newRow("128") << QSize(128, 128) << QColor(0x12, 0x34, 0x56) << QSize(128, 128);
    QTest::newRow("wide keeps square") << QSize(40, 20) << QColor(0x12, 0x34, 0x56) << QSize(20, 20);
    QTest::newRow("half opaque") << QSize(24, 24) << QColor(0x00, 0x00, 0xFF, 0x80) << QSize(24, 24);
}

void TestIcons::drawnInColourAtSize()
{
    QFETCH(QSize, asked);
    QFETCH(QColor, colour);
    QFETCH(QSize, drawn);
    const QIcon icon = tintedSvgIcon(m_square, colour);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.actualSize(asked), drawn);
    const QImage image = icon.pixmap(asked).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), drawn);
    const QColor centre = image.pixelColor(drawn.width() / 2, drawn.height() / 2);
    QCOMPARE(centre.red(), colour.red());
    QCOMPARE(centre.green(), colour.green());
    QCOMPARE(centre.blue(), colour.blue());
    QVERIFY(qAbs(centre.alpha() - colour.alpha()) <= 2);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

void TestIcons::onePixmapPerSize()
{
    // One icon per file and colour, and one pixmap per size of it: painting a control again
    // must not draw (and keep) a new one.
    const QIcon icon = tintedSvgIcon(m_square, Qt::red);
    QCOMPARE(tintedSvgIcon(m_square, Qt::red).cacheKey(), icon.cacheKey());
    QVERIFY(tintedSvgIcon(m_square, Qt::blue).cacheKey() != icon.cacheKey());
    const qint64 first = icon.pixmap(20, 20).cacheKey();
    QCOMPARE(icon.pixmap(20, 20).cacheKey(), first);
    QVERIFY(icon.pixmap(22, 22).cacheKey() != first);

    // Painted into a rectangle, the icon fills it at that size.
    QImage canvas(30, 30, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        icon.paint(&painter, QRect(0, 0, 30, 30));
    }
    QCOMPARE(canvas.pixelColor(15, 15), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(2, 2), QColor(Qt::white));
}

void TestIcons::disabledIsGreyed()
{
    const QIcon icon = tintedSvgIcon(m_square, QColor(0xE5, 0x39, 0x35));
    const QColor normal = icon.pixmap(24, 24, QIcon::Normal).toImage().pixelColor(12, 12);
    const QColor disabled = icon.pixmap(24, 24, QIcon::Disabled).toImage().pixelColor(12, 12);
    QVERIFY(disabled != normal);
    QVERIFY(disabled.hslSaturation() < normal.hslSaturation());
}

void TestIcons::missingFileGivesNoIcon()
{
    QVERIFY(tintedSvgIcon(m_dir.filePath(QStringLiteral("absent.svg")), Qt::red).isNull());
}

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
