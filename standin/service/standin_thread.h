#pragma once

#include <QSemaphore>
#include <QThread>

// Runs the stand-in service on a thread of its own, as the library form of the back-end does.
class StandinThread final : public QThread
{
    Q_OBJECT

public:
    StandinThread(quint16 port, QString dataFolder);

    // Blocks until the service listens or has given up (its listen is retried for up to
    // listenRetryMs while the port is still held, as by a back-end ended a moment ago); false
    // when it does not listen.
    bool waitUntilListening();
    static constexpr int listenRetryMs = 3000;

protected:
    void run() override;

private:
    quint16 m_port;
    QString m_dataFolder;
    QSemaphore m_listenTried;
    bool m_listening = false;
};
