#include "base/backend_process.h"

#include "base/app_globals.h"
#include "base/backend_link.h"
#include "base/process_control.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>

QCoro::Task<BackendReply> fetchBackendPid()
{
    Request request{{"method", "api.pid.get"}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> exitBackend()
{
    Request request{{"method", "api.exit"}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return reply;
}

namespace BackendProcess {

bool mayTerminate(qint64 pid)
{
    if (pid <= 0 || pid == ProcessControl::currentProcessId())
        return false;
    const QString name = ProcessControl::executableFileName(pid);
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
        library->unload();
        delete library;
        return false;
    }
    try {
        start();
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace BackendProcess

QCoro::Task<> startBackend()
{
    const BackendReply pidReply = co_await fetchBackendPid();
    if (pidReply.code() == 0) {
        const qint64 pid = pidReply.integer(QStringLiteral("pid"), 0);
        if (BackendProcess::mayTerminate(pid))
            ProcessControl::terminate(pid);
    }

    const QDir assets(ProcessControl::assetFolder());
    if (BackendProcess::startLibrary(assets.filePath(ProcessControl::backendLibraryFileName())))
        co_return;

    QProcess::startDetached(assets.filePath(ProcessControl::backendExecutableFileName()), {});
    globals().startupError = BackendProcess::startupFailureText;
}
