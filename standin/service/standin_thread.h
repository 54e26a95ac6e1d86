#pragma once

#include <QSemaphore>
#include <QThread>

#include <atomic>

// Runs the stand-in service on a thread of its own, as the library form of the back-end does.
class StandinThread final : public QThread
{
    Q_OBJECT

public:
    // How long stop() waits while no file gets written.
    static constexpr int stallMs = 5000;

    StandinThread(quint16 port, QString dataFolder);

    // Ends the service, which writes every area it holds as it ends, and waits for the thread:
    // for as long as its files keep being written, but no longer than stallMs after the last one
    // (a disk that hangs must not hang the exit). True once the thread has ended.
    bool stop();

    // Blocks until the service listens or has given up (its listen is retried for up to
    // listenRetryMs while the port is still held, as by a back-end ended a moment ago); false
    // when it does not listen.
    bool waitUntilListening();
    static constexpr int listenRetryMs = 3000;

protected:
    void run() override;

private:
    quint16 m_port;
    std::atomic<qint64> m_filesWritten = 0;
    QString m_dataFolder;
    QSemaphore m_listenTried;
    bool m_listening = false;
};
