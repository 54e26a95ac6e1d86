#include "app_test_support.h"

#include "base/app_globals.h"
#include "base/settings_store.h"
#include "app/startup.h"

#include <QApplication>
#include <QScreen>

class TestMainWindow final : public QObject
{
    Q_OBJECT

private slots:
    void windowOptionsAndReadySequence();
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
    window.resize(1200, 900);

    // The ready sequence is not waited for: the window shows afterwards, at its size, centred.
    window.waitUntilReadyToShow();
    QVERIFY(!window.isVisible());
    QTRY_VERIFY(window.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(1024, 750));
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint centre = screen->availableGeometry().center();
    QVERIFY2((window.geometry().center() - centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(window.geometry().center().x()).arg(window.geometry().center().y())));
    // The window cannot be made smaller than its minimum.
    window.resize(800, 400);
    QCOMPARE(window.size(), QSize(1024, 550));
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
    QVERIFY(globals().settings->filePath().startsWith(environment.folder()));

    buildRootApp(window);
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
    QCOMPARE(currentRouteArguments(), (QJsonObject{{QStringLiteral("scroll_to"), QString()}}));
    QCOMPARE(RouteRegistry::names().size(), 35);
    delete globals().settings;
    globals().settings = nullptr;
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
