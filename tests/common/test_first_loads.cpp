// The join of a screen's first loads: it waits for every load, dismisses the busy overlay only
// when all succeeded, and otherwise leaves the failure that came last in the error toast.
#include "controls_fixture.h"

#include "common/overlay/first_loads.h"

#include <QCoroTimer>
#include <QElapsedTimer>

#include <chrono>

namespace {
// One simulated load: it replies after delayMs with this code, where 0 means success. msg is both
// the error text and the mark left when it finishes.
struct Load
{
    int delayMs;
    int code;
    QString msg;
};

// Takes its parameters by value, since it is still running after the loop that started it.
QCoro::Task<BackendReply> delayedReply(Load load, std::shared_ptr<QStringList> finished)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(load.delayMs));
    finished->append(load.msg);
    co_return BackendReply(QJsonObject{{"code", load.code}, {"msg", load.msg}});
}

// Shared between test and coroutine, so it stays valid whichever ends first.
struct Joined
{
    bool done = false;
    bool allLoaded = false;
    QStringList finishedBefore;
};

QCoro::Task<> runJoin(QObject *context, QList<Load> loads, std::shared_ptr<Joined> joined)
{
    auto finished = std::make_shared<QStringList>();
    std::vector<QCoro::Task<BackendReply>> tasks;
    // Each load starts as it is created, so they run side by side: delays of 80, 10 and 40 ms take
    // about 80 in all.
    for (const Load &load : loads)
        tasks.push_back(delayedReply(load, finished));
    const bool allLoaded = co_await awaitFirstLoads(context, std::move(tasks));
    joined->allLoaded = allLoaded;
    // Copied right after the join resumes, so a load that was not awaited would be missing from
    // it.
    joined->finishedBefore = *finished;
    joined->done = true;
}
} // namespace

Q_DECLARE_METATYPE(QList<Load>)

class TestFirstLoads final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { closeHostWindows(); }
    void join_data();
    void join();
    void contextGone();
};

void TestFirstLoads::join_data()
{
    QTest::addColumn<QList<Load>>("loads");
    QTest::addColumn<bool>("allLoaded");
    QTest::addColumn<OverlayContent>("overlay");
    QTest::addColumn<QString>("toast");

    QTest::newRow("all succeed") << QList<Load>{{80, 0, "a"}, {10, 0, "b"}, {40, 0, "c"}} << true
                                 << OverlayContent::None << QString();
    QTest::newRow("one fails, the others still awaited")
        << QList<Load>{{10, 5, "分类失败"}, {120, 0, "b"}} << false << OverlayContent::ErrorToast << "分类失败";
    // Replies come at 20, 60 and 150 ms, so the failure listed first arrives last and stays in the
    // toast.
    QTest::newRow("two fail: the later reply stays")
        << QList<Load>{{150, 5, "晚到的失败"}, {20, 6, "早到的失败"}, {60, 0, "c"}} << false
        << OverlayContent::ErrorToast << "晚到的失败";
    // Nothing to wait for counts as success, and the busy overlay is dismissed.
    QTest::newRow("no loads") << QList<Load>{} << true << OverlayContent::None << QString();
}

void TestFirstLoads::join()
{
    QFETCH(QList<Load>, loads);
    QFETCH(bool, allLoaded);
    QFETCH(OverlayContent, overlay);
    QFETCH(QString, toast);

    auto host = makeHostWindow();
    // Puts up the busy overlay first, so that an empty overlay afterwards proves the join
    // dismissed it.
    showStatusToast();
    auto joined = std::make_shared<Joined>();
    runJoin(host.get(), loads, joined);
    QTRY_VERIFY(joined->done);
    QCOMPARE(joined->allLoaded, allLoaded);
    // Every load had replied before the join went on.
    QCOMPARE(joined->finishedBefore.size(), loads.size());
    QTRY_COMPARE(overlayContent(), overlay);
    QCOMPARE(overlayText(), toast);
}

void TestFirstLoads::contextGone()
{
    auto host = makeHostWindow();
    auto screen = std::make_unique<QObject>();
    showStatusToast(QStringLiteral("加载中"));
    auto joined = std::make_shared<Joined>();
    runJoin(screen.get(), {{50, 7, "失败"}}, joined);
    // Destroyed while the 50 ms load is pending. The join must still finish, report false and
    // leave the busy overlay alone, even though the load fails.
    screen.reset();
    QTRY_VERIFY(joined->done);
    QCOMPARE(joined->allLoaded, false);
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    QCOMPARE(overlayText(), QStringLiteral("加载中"));
}

QTEST_MAIN(TestFirstLoads)
#include "test_first_loads.moc"
