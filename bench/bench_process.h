#pragma once
// What the benchmarks that run the stand-in back-end as a process of their own share: a free
// port for it, its start and the wait until it listens.

#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>

namespace BenchProcess {

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// True once something accepts connections on the port (within about 25 seconds).
inline bool waitForPort(quint16 port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(25);
    }
    return false;
}

// Starts the stand-in executable with the environment and waits until it listens on the port;
// false, with a line on standard error, when it does not.
inline bool startBackend(QProcess &backend, const QProcessEnvironment &environment, quint16 port)
{
    backend.setProcessEnvironment(environment);
    backend.setStandardErrorFile(QProcess::nullDevice());
    backend.start(QStringLiteral(BRIVELLO_BACKEND_PATH), {});
    if (!backend.waitForStarted() || !waitForPort(port)) {
        std::fprintf(stderr, "the stand-in back-end did not start\n");
        return false;
    }
    return true;
}

} // namespace BenchProcess
