#pragma once
// The stand-in service on a thread of its own, as the back-end library runs it, seeded with
// generated websites and written to its data folder before any request comes; it ends on
// api.exit. Shared by the benchmarks that talk to it through the client's back-end call.

#include "site_store.h"
#include "standin_service.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class SeededStandin final
{
public:
    // Runs on the service's thread before it listens (a hook on its answers, say).
    using Prepare = std::function<void(StandinService &)>;

    // websites generated (none: its demo websites), withTasks of them carrying a changing task
    // message. The other areas seed themselves as the BRIVELLO_STANDIN_* variables set when the
    // service starts; the seeding time counts both.
    SeededStandin(const QString &dataPath, int websites, int withTasks, Prepare prepare = {})
    {
        m_thread.reset(QThread::create([this, dataPath, websites, withTasks, prepare] {
            QElapsedTimer seeding;
            seeding.start();
            StandinService service(dataPath);
            service.requireTokens = false;
            if (websites > 0) {
                SiteStore::of(service).seedMany(websites, withTasks);
                SiteStore::of(service).flush(); // written now rather than during the requests
            }
            m_seedingMs = seeding.elapsed();
            if (prepare)
                prepare(service);
            if (!service.listen(0, 0)) {
                m_port = -1;
                return;
            }
            m_port = service.port();
            QEventLoop loop;
            QObject::connect(&service, &StandinService::exitRequested, &loop, &QEventLoop::quit);
            loop.exec();
        }));
        m_thread->start();
        while (m_port == 0)
            QThread::msleep(10);
    }
    ~SeededStandin() { m_thread->wait(5000); }
    Q_DISABLE_COPY_MOVE(SeededStandin)

    // The port it listens on, or -1 when it found none.
    int port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port.load()); }
    qint64 seedingMs() const { return m_seedingMs; }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<int> m_port{0};
    std::atomic<qint64> m_seedingMs{0};
};
