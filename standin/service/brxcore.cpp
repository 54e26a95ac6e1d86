// The library form of the back-end: start() starts the service on its own thread and returns
// once it listens or has failed to.
#include "standin_service.h"
#include "standin_thread.h"

#include "build_config.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
quint16 configuredPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("BRIVELLO_BACKEND_PORT", &ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : quint16(BuildConfig::defaultBackendPort);
}

QPointer<StandinThread> runningThread;
} // namespace

extern "C" Q_DECL_EXPORT void start()
{
    if (runningThread && runningThread->isRunning())
        return;
    auto *thread = new StandinThread(configuredPort(), StandinService::defaultDataFolder());
    runningThread = thread;
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, thread, [thread] {
            thread->stop();
        }, Qt::DirectConnection);
    }
    thread->start();
    // The client sends its first request as soon as start() returns.
    thread->waitUntilListening();
}
