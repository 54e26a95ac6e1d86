/*
 * Starts the back-end and settles whether its port may be used. startBackend() first ends a
 * leftover process, then tries the library and after it the executable, and compares the process
 * id the service answers with the one expected. The outcome goes to globals().backendTrust, which
 * the request code reads before each send. The same process id call serves both the clean-up and
 * the final proof.
 */
#include "base/backend_process.h"

#include "base/app_globals.h"
#include "base/backend_link.h"
#include "base/process_control.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <QCoroTimer>

#include <chrono>

QCoro::Task<BackendReply> fetchBackendPid()
{
    // Sent as a start-up call because an ordinary request is refused while the trust is Checking.
    Request request{{"method", "api.pid.get"}};
    const BackendReply reply = co_await requestStartupCall(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> exitBackend()
{
    // An ordinary request: while the trust is Checking or Foreign it comes back as a local failure
    // and nothing is sent.
    Request request{{"method", "api.exit"}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return reply;
}

namespace BackendProcess {

bool mayTerminate(qint64 pid)
{
    // A library back-end answers with this process's own id, and ending that would end the client.
    if (pid <= 0 || pid == ProcessControl::currentProcessId())
        return false;
    const QString name = ProcessControl::executableFileName(pid);
    // Without a file name the process can't be recognised, so it is left alone.
    if (name.isEmpty())
        return false;
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return name == ProcessControl::backendExecutableFileName() || name == own;
}

bool startLibrary(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    // The library stays loaded for the life of the process: its service runs on its threads.
    auto *library = new QLibrary(path, QCoreApplication::instance());
    if (!library->load()) {
        delete library;
        return false;
    }
    using StartFunction = void (*)();
    const auto start = reinterpret_cast<StartFunction>(library->resolve("start"));
    if (!start) {
        // Unloading is possible only because start() has not run yet; no service thread can be
        // inside the library.
        library->unload();
        delete library;
        return false;
    }
    try {
        start();
    } catch (...) {
        // The library stays loaded even now, since start() may have launched threads before it
        // threw.
        return false;
    }
    return true;
}

QCoro::Task<bool> answersAs(qint64 pid, int waitMs)
{
    QElapsedTimer waited;
    waited.start();
    // The time is checked only after a failed call, so waitMs 0 still asks once. With 5000, a
    // failure at 4990 ms leads to one more question after the pause, and a call that hangs can
    // stretch the wait further.
    for (;;) {
        const BackendReply reply = co_await fetchBackendPid();
        // Any successful answer ends the loop, even with a wrong id. A reply without pid reads as
        // 0, so the test for pid above 0 keeps an unknown id from matching it.
        if (reply.code() == 0)
            co_return pid > 0 && reply.integer(QStringLiteral("pid"), 0) == pid;
        if (waited.elapsed() >= waitMs)
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(pidPollMs));
    }
}

} // namespace BackendProcess

QCoro::Task<> startBackend()
{
    // Until the started back-end has answered as this client's own, no request but the start's
    // own calls goes, and those carry no token.
    globals().backendTrust = BackendTrust::Checking;
    // A failure here usually means that nothing listens yet, and the start simply goes on.
    const BackendReply pidReply = co_await fetchBackendPid();
    if (pidReply.code() == 0) {
        const qint64 pid = pidReply.integer(QStringLiteral("pid"), 0);
        if (BackendProcess::mayTerminate(pid))
            ProcessControl::terminate(pid);
    }

    const QDir assets(ProcessControl::assetFolder());
    bool own = false;
    if (BackendProcess::startLibrary(assets.filePath(ProcessControl::backendLibraryFileName()))) {
        // start() returned once its service listens or could not: it runs in this process.
        own = co_await BackendProcess::answersAs(QCoreApplication::applicationPid(), 0);
        if (!own)
            globals().startupError = BackendProcess::startupFailureText;
    } else {
        qint64 pid = 0;
        const bool started =
            QProcess::startDetached(assets.filePath(ProcessControl::backendExecutableFileName()), {}, QString(), &pid);
        // Set on this whole path, so a run can end as Own and still carry the text.
        globals().startupError = BackendProcess::startupFailureText;
        // A detached start returns before the service listens, hence the waiting time that the
        // library path doesn't need.
        if (started)
            own = co_await BackendProcess::answersAs(pid, BackendProcess::executableWaitMs);
    }
    // Each path through the start ends here, so Checking doesn't outlast it unless an exception
    // leaves early.
    globals().backendTrust = own ? BackendTrust::Own : BackendTrust::Foreign;
}
