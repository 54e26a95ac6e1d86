#pragma once
// What the benchmarks that run the stand-in back-end as a process of their own share: a free
// port for it, its start and the wait until it listens, and the wait for the client's start-up.

#include "common/navigation/navigation.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <chrono>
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

// Waits until the client has opened the login screen, as its home screen does at start-up when
// no one is signed in; false when it has not within 200 s. A person signs in only there: a
// benchmark that signs in before the home screen's check has answered races that check, and on
// a busy machine its answer then opens the login screen after the sign-in.
inline QCoro::Task<bool> waitForLoginScreen()
{
    QElapsedTimer waited;
    waited.start();
    while (currentRouteName() != QStringLiteral("/login") && waited.elapsed() < 200 * 1000)
        co_await QCoro::sleepFor(std::chrono::milliseconds(25));
    if (currentRouteName() == QStringLiteral("/login"))
        co_return true;
    std::fprintf(stderr, "the home screen did not open the login screen\n");
    co_return false;
}

} // namespace BenchProcess
