/*
 * Runs the exit flow against a fake back-end that answers, refuses or stays silent, and expects
 * the same end for each: one api.exit request and one call of the quit handler. A row starts the
 * flow by closing the window or by requestApplicationExit(), repeats both while the flow is
 * running, then closes the window again once it is over.
 */
#include "app_test_support.h"

#include <QElapsedTimer>

class TestExitFlow final : public QObject
{
    Q_OBJECT

private slots:
    void exitFlow_data();
    void exitFlow();
};

enum class BackendAnswer { Answers, Refuses, NeverAnswers };
Q_DECLARE_METATYPE(BackendAnswer)

void TestExitFlow::exitFlow_data()
{
    QTest::addColumn<BackendAnswer>("answer");
    QTest::addColumn<bool>("fromWindowClose");
    QTest::newRow("back-end answers, window closed") << BackendAnswer::Answers << true;
    QTest::newRow("back-end refuses") << BackendAnswer::Refuses << true;
    QTest::newRow("back-end never answers") << BackendAnswer::NeverAnswers << true;
    QTest::newRow("another way to quit (the agreement's refusal)") << BackendAnswer::Answers << false;
}

void TestExitFlow::exitFlow()
{
    QFETCH(BackendAnswer, answer);
    QFETCH(bool, fromWindowClose);

    ShellFixture shell;
    QVERIFY(shell.ready());
    int quits = 0;
    // Counting the calls keeps the process alive for the checks that follow the flow.
    ApplicationExit::setQuitHandler([&quits] { ++quits; });
    switch (answer) {
    case BackendAnswer::Answers:
        break;
    case BackendAnswer::Refuses:
        shell.fake().setReply(QStringLiteral("api.exit"), QJsonObject(), 1, QStringLiteral("拒绝退出"));
        break;
    case BackendAnswer::NeverAnswers:
        shell.fake().holdReplies(QStringLiteral("api.exit"));
        break;
    }

    QElapsedTimer clock;
    clock.start();
    if (fromWindowClose)
        QVERIFY(!shell.window().close()); // the close request is held for the flow
    else
        requestApplicationExit();
    // Compared without waiting: the overlay must already be up when the call returns.
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    QCOMPARE(overlayText(), QStringLiteral("正在关闭软件"));
    QVERIFY(shell.window().isVisible());

    // A second request while exiting changes nothing.
    shell.window().close();
    requestApplicationExit();

    QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 5000);
    // A silent back-end must be given at least 80% of exitWaitMs, which tells a real wait from
    // quitting at once. The 5000 ms limit above has to stay longer than exitWaitMs.
    if (answer == BackendAnswer::NeverAnswers)
        QVERIFY2(clock.elapsed() >= ApplicationExit::exitWaitMs * 8 / 10, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(shell.fake().requests(QStringLiteral("api.exit")).size(), 1);
    QCOMPARE(shell.fake().lastRequest(QStringLiteral("api.exit")).fieldLines(), QStringList{QStringLiteral("method=api.exit")});
    QVERIFY(ApplicationExit::isFinished());
    QCOMPARE(overlayContent(), OverlayContent::None);

    // Once the flow is over the window lets itself close.
    QVERIFY(shell.window().close());
    QCOMPARE(quits, 1);
    QCOMPARE(shell.fake().requests(QStringLiteral("api.exit")).size(), 1);
}

QTEST_MAIN(TestExitFlow)
#include "tst_exit_flow.moc"
