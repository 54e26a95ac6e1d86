/*
 * Runs the shutdown as one coroutine that waits on a single PendingResult, completed either by the
 * back-end call or by a timer. One function-local state, built on first use, holds the flags that
 * the queries read and the handler that runs last.
 */
#include "common/window/application_exit.h"

#include "base/backend_process.h"
#include "base/pending_result.h"
#include "common/overlay/overlay.h"

#include <QCoreApplication>
#include <QTimer>

namespace ApplicationExit {

namespace {

struct ExitState
{
    bool started = false;
    bool finished = false;
    std::function<void()> quit;
};

ExitState &state()
{
    static ExitState exitState;
    return exitState;
}

// Sends api.exit and reports its end to done, which a timer may have completed first.
QCoro::Task<> sendExit(PendingResult done)
{
    co_await exitBackend();
    done.complete();
}

QCoro::Task<> runExitFlow()
{
    showStatusToast(QStringLiteral("正在关闭软件"));
    PendingResult done;
    // The timer and sendExit complete the same result, so a late answer from the back-end finds it
    // already completed.
    QTimer::singleShot(exitWaitMs, QCoreApplication::instance(), [done] { done.complete(); });
    sendExit(done);
    co_await done;
    dismissStatusToast();
    // Set before the quit handler, so close requests raised by quitting already see isFinished()
    // as true.
    state().finished = true;
    if (state().quit)
        state().quit();
    else
        QCoreApplication::quit();
}

} // namespace

void request()
{
    if (state().started)
        return;
    state().started = true;
    runExitFlow();
}

bool isStarted()
{
    return state().started;
}

bool isFinished()
{
    return state().finished;
}

void setQuitHandler(std::function<void()> quit)
{
    state().quit = std::move(quit);
}

void resetForTesting()
{
    state() = ExitState();
}

} // namespace ApplicationExit

void requestApplicationExit()
{
    ApplicationExit::request();
}
