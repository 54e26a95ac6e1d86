// Reading the font configuration ahead on a worker thread: the window's first text and the
// worker meet on Qt's font list without a hang, and a preload that is never told the
// application is up ends without touching Qt's fonts.
#include "app/font_preload.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTest>

class TestFontPreload final : public QObject
{
    Q_OBJECT

public:
    explicit TestFontPreload(FontPreload &preload) : m_preload(preload) {}

private slots:
    void firstTextWhileTheWorkerListsFonts();
    void waitingForThePreload();

private:
    FontPreload &m_preload;
};

void TestFontPreload::firstTextWhileTheWorkerListsFonts()
{
#ifndef BRIVELLO_FONT_PRELOAD
    QSKIP("built without fontconfig: no worker to race");
#endif
    // The main thread lays out Chinese text at once, as the home screen does, racing the worker.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    QVERIFY(QFontMetrics(font).horizontalAdvance(QStringLiteral("开始建站")) > 0);
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
}

// The first screen waits for the preload under way; once it is done, waiting again and
// finishing again return at once.
void TestFontPreload::waitingForThePreload()
{
    FontPreload::awaitRunning();
    FontPreload::awaitRunning();
    m_preload.finish();
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(24);
    QVERIFY(QFontMetrics(font).horizontalAdvance(QStringLiteral("在线站包")) > 0);
}

int main(int argc, char *argv[])
{
    {
        // Released without an application object: Qt's font list must not be asked for.
        FontPreload early;
    }
    FontPreload preload;
    QApplication app(argc, argv);
    preload.applicationReady();
    TestFontPreload test(preload);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_font_preload.moc"
