/*
 * Runs a StandinService inside a thread's run() and lets another thread wait, first for the
 * outcome of its listen, then for its end. The two sides share the semaphore, the listening flag
 * and the count of files written.
 */
#include "standin_thread.h"

#include "standin_service.h"

#include <cstdio>

StandinThread::StandinThread(quint16 port, QString dataFolder) : m_port(port), m_dataFolder(std::move(dataFolder))
{
}

// Takes the single permit run() releases, so a second call would wait out the whole bound and
// return false.
bool StandinThread::waitUntilListening()
{
    // The bound only guards against a thread that never gets to its listen.
    if (!m_listenTried.tryAcquire(1, listenRetryMs + 10000))
        return false;
    return m_listening;
}

void StandinThread::run()
{
    // Local to run(), so the service is built and destroyed on this thread; what it writes while
    // being destroyed still raises m_filesWritten.
    StandinService service(m_dataFolder);
    service.setOnFileWritten([this] { ++m_filesWritten; });
    m_listening = service.listen(m_port, listenRetryMs);
    // Released on failure too, so the waiter wakes at once. m_listening is a plain bool and must
    // be set before this.
    m_listenTried.release();
    if (!m_listening) {
        std::fprintf(stderr, "brxcore: port %u is taken\n", unsigned(m_port));
        return;
    }
    connect(&service, &StandinService::exitRequested, this, &QThread::quit);
    exec();
}

bool StandinThread::stop()
{
    quit();
    qint64 written = m_filesWritten;
    while (!wait(stallMs)) {
        const qint64 now = m_filesWritten;
        if (now == written)
            return false;
        written = now;
    }
    return true;
}
