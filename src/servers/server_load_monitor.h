#pragma once

#include "servers/host_load_frame.h"
#include "servers/host_load_view.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QWebSocket;

// The live load of one server, apart from its card's widgets. Keeps one WebSocket to the
// back-end's /socket.host.system, names the server in its first frame once connected, reads
// every frame into the card's view and, once a second, opens the connection again when it has
// closed or failed. A change of the server's connection key (name, port, password) closes the
// connection; the next tick opens it for the new record. Destroying the monitor stops its timer
// and closes its socket.
class ServerLoadMonitor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerLoadMonitor)

public:
    static constexpr int retryIntervalMs = 1000;
    // A load message is a few hundred bytes; a longer message or frame closes the connection
    // (shown as a failure, then tried again like any other).
    static constexpr qint64 maxMessageBytes = 1024 * 1024;

    // Connects at once and starts the watch timer.
    explicit ServerLoadMonitor(const QJsonObject &host, QObject *parent = nullptr);
    ~ServerLoadMonitor() override;

    // "ws://" + host + ":" + port + "/socket.host.system" of globals().backendBaseUrl.
    static QUrl socketUrl();
    // name + port as decimal text + password.
    static QString connectionKey(const QJsonObject &host);

    // The card was given a record: kept for drawing; the connection is closed only when its
    // connection key changed (the next tick reconnects).
    void setHost(const QJsonObject &host);
    const QJsonObject &host() const { return m_host; }
    const HostLoadView &view() const { return m_view; }
    bool isConnected() const;

signals:
    // A frame that is a JSON object arrived (others are ignored); view() already shows it.
    void frameReceived(const HostLoadFrame &frame);
    // The connection failed; view() shows it in the log ("连接失败01").
    void connectionFailed(const QString &error);
    // view() changed.
    void viewChanged();

private:
    void openConnection();
    void closeConnection();
    void onTick();
    void onConnected();
    void onTextMessage(const QString &text);
    void onError();
    void onDisconnected();
    // Shows error as the connection's failure and marks the connection closed (tried again
    // at the next tick).
    void showFailure(const QString &error);

    QJsonObject m_host;
    QString m_key;
    HostLoadView m_view;
    QTimer m_timer;
    QPointer<QWebSocket> m_socket;
    bool m_closed = true;
};
