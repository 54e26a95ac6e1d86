/*
 * Checks the main window and the start-up steps around it: the size chosen for a screen, the
 * delayed first show, resizing by a grip, Qt's own texts in Chinese, and the home route opened
 * once the preferences are loaded. Tests that build a window create a TestEnvironment first, so it
 * outlives the window. The settings object is process-wide, so the test that loads it also removes
 * it.
 */
#include "app_test_support.h"

#include "base/app_globals.h"
#include "base/settings_store.h"
#include "app/resize_grip.h"
#include "app/startup.h"

#include <QApplication>
#include <QScreen>

class TestMainWindow final : public QObject
{
    Q_OBJECT

private slots:
    void windowOptionsAndReadySequence();
    void initialSize_data();
    void initialSize();
    void resizeGripFollowsTheDrag();
    void qtStandardTextsInChinese();
    void rootViewOpensHomeAfterSettings();
};

void TestMainWindow::windowOptionsAndReadySequence()
{
    TestEnvironment environment;
    MainWindow window;
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(window.windowTitle(), QStringLiteral("Brivello"));
    QCOMPARE(window.minimumSize(), QSize(1024, 550));
    // Deliberately not the default size, so the size checked below can only come from the ready
    // sequence.
    window.resize(1200, 900);

    // The ready sequence is not waited for: the window shows afterwards, at its size, centred.
    window.waitUntilReadyToShow();
    // The call returns before the window shows; QTRY_VERIFY then runs the event loop that lets the
    // sequence finish.
    QVERIFY(!window.isVisible());
    QTRY_VERIFY(window.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // 1024 x 750, no higher than the screen leaves room for (the offscreen screen is 600 high).
    const int available = screen->availableGeometry().height();
    // The height is the available one kept within 550 and 750: 600 stays 600, 480 becomes 550 and
    // 1040 becomes 750.
    QCOMPARE(window.size(), QSize(1024, qBound(550, available, 750)));
    const QPoint centre = screen->availableGeometry().center();
    // Integer rectangles round their centre, so a total of two pixels over both axes is allowed.
    QVERIFY2((window.geometry().center() - centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(window.geometry().center().x()).arg(window.geometry().center().y())));
    // The window cannot be made smaller than its minimum.
    window.resize(800, 400);
    QCOMPARE(window.size(), QSize(1024, 550));
}

void TestMainWindow::initialSize_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::newRow("room enough") << QRect(0, 0, 1920, 1040) << QSize(1024, 750);
    QTest::newRow("1366 x 768 with a taskbar") << QRect(0, 0, 1366, 728) << QSize(1024, 728);
    QTest::newRow("exactly the default") << QRect(0, 0, 1280, 750) << QSize(1024, 750);
    QTest::newRow("lower than the minimum") << QRect(0, 0, 1024, 480) << QSize(1024, 550);
    // A null rectangle has height 0, which plain clamping would turn into 550; without a screen
    // the full default is expected instead.
    QTest::newRow("no screen") << QRect() << QSize(1024, 750);
}

void TestMainWindow::initialSize()
{
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QCOMPARE(MainWindow::initialSize(available), size);
}

// Offscreen the window system resizes nothing, so the grip follows the pointer itself: a drag
// on the bottom-right corner grows the window and stops at the minimum size.
void TestMainWindow::resizeGripFollowsTheDrag()
{
    TestEnvironment environment;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect start = window.geometry();
    QCOMPARE(window.resizeGrips().size(), 8);
    ResizeGrip *corner = nullptr;
    for (ResizeGrip *grip : window.resizeGrips()) {
        // The whole edge set is compared, so grips for a single edge do not match.
        if (grip->edges() == (Qt::BottomEdge | Qt::RightEdge))
            corner = grip;
    }
    QVERIFY(corner);
    // A few pixels inside the window's bottom-right corner, above everything else.
    const QPoint press(window.width() - 2, window.height() - 2);
    QCOMPARE(window.childAt(press), corner);
    // The events go to the native window, not to the grip, so Qt itself must find the grip under
    // the pointer.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, press);
    QTest::mouseMove(window.windowHandle(), press + QPoint(100, 80));
    QTRY_COMPARE(window.size(), start.size() + QSize(100, 80));
    QCOMPARE(window.pos(), start.topLeft());
    // The grip stays at the corner.
    QCOMPARE(corner->geometry().bottomRight(), window.rect().bottomRight());
    // The offset counts from the press, not from the last move. It asks for less than the minimum
    // both ways, and the top-left corner must still not move.
    QTest::mouseMove(window.windowHandle(), press + QPoint(-300, -400));
    QTRY_COMPARE(window.size(), QSize(1024, 550));
    QCOMPARE(window.pos(), start.topLeft());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, press + QPoint(-300, -400));
    QVERIFY(!corner->isDragging());
}

void TestMainWindow::qtStandardTextsInChinese()
{
    QVERIFY(installQtTranslations(*qApp));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    QCOMPARE(QLocale().language(), QLocale::Chinese);
}

void TestMainWindow::rootViewOpensHomeAfterSettings()
{
    TestEnvironment environment;
    FakeBackend fake;
    fake.useAsBackend();
    MainWindow window;
    QVERIFY(!globals().settings);
    auto loaded = startVoid(loadPreferences());
    QTRY_VERIFY(loaded->done);
    QVERIFY(globals().settings);
    // The settings file must lie in the test's own folder, so running the test leaves the user's
    // settings alone.
    QVERIFY(globals().settings->filePath().startsWith(environment.folder()));

    buildRootApp(window);
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
    QCOMPARE(currentRouteArguments(), (QJsonObject{{QStringLiteral("scroll_to"), QString()}}));
    QCOMPARE(RouteRegistry::names().size(), 35);
    // Clearing the pointer after the delete keeps later readers of the global from following a
    // dangling one.
    delete globals().settings;
    globals().settings = nullptr;
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
