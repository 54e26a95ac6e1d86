#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// One request received by HttpServer and the way to answer it, now or later. An exchange kept
// after the handler returns holds its reply; the client waits until it is answered.
class HttpExchange
{
public:
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    // Whether the client is still connected and nothing was answered yet.
    bool isOpen() const;
    void respond(int status, const QByteArray &contentType, const QByteArray &body);
    void respondJson(const QByteArray &json) { respond(200, "application/json; charset=utf-8", json); }
    // Announces the whole body but sends only its first bytes, then closes the connection.
    void respondCut(const QByteArray &body, qsizetype sentBytes);
    // Closes the connection without an answer.
    void drop();

private:
    friend class HttpServer;
    QPointer<QTcpSocket> m_socket;
    bool m_answered = false;
    std::function<void()> m_onAnswered;
};

using HttpExchangePtr = std::shared_ptr<HttpExchange>;

// A small HTTP/1.1 server on loopback: requests with a Content-Length body, keep-alive, and
// WebSocket upgrades handed to Qt's WebSocket server. Lives on the thread that created it.
class HttpServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpServer)

public:
    using RequestHandler = std::function<void(const HttpExchangePtr &)>;
    using SocketHandler = std::function<void(QWebSocket *, const QByteArray &path)>;
    // Whether a request or WebSocket handshake with these headers (names in lower case) is
    // served; one refused is answered 403 and reaches no handler.
    using Admission = std::function<bool(const QHash<QByteArray, QByteArray> &headers)>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    // Listens on 127.0.0.1:port (0 picks a free port); false when the port is taken.
    bool listen(quint16 port);
    quint16 port() const;
    // Why the last listen failed.
    QString errorString() const;
    void close();

    void setRequestHandler(RequestHandler handler) { m_requestHandler = std::move(handler); }
    // Unset, every request is served.
    void setAdmission(Admission admission) { m_admission = std::move(admission); }
    // Upgrades are accepted only on the given path.
    void setWebSocketHandler(const QByteArray &path, SocketHandler handler);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void processBuffer(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    QWebSocketServer *m_webSockets = nullptr;
    QByteArray m_socketPath;
    RequestHandler m_requestHandler;
    Admission m_admission;
    SocketHandler m_socketHandler;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> m_connections;
};
