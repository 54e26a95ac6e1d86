/*
 * Accepts loopback connections, cuts complete requests out of each connection's buffer and passes
 * them to the request handler as exchanges that may be answered later. Incoming bytes are appended
 * by onReadyRead and consumed by processBuffer, which stops while a request waits for its answer;
 * this keeps the answers in the order of the requests. Answering with respond frees the connection
 * and queues another pass over what is left in the buffer. WebSocket handshakes leave this path
 * before a byte is consumed, and the admission check is asked on both paths ahead of the handlers.
 */
#include "http_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {
// The head limit applies while the blank line that ends the head has not arrived; the body limit
// applies to the announced length, before the body is collected.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 256 * 1024 * 1024;

QByteArray statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}
// The header lines of a request head (after its request line), names in lower case.
QHash<QByteArray, QByteArray> headersOf(const QList<QByteArray> &lines)
{
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return headers;
}
} // namespace

// Held through a shared pointer, so that processBuffer can keep using it after its entry has left
// the map, and an exchange can tell by a weak pointer that it is gone.
struct HttpServer::Connection
{
    QByteArray buffer;
    bool busy = false; // a request of this connection waits for its answer
    bool upgraded = false;
};

bool HttpExchange::isOpen() const
{
    return !m_answered && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void HttpExchange::respond(int status, const QByteArray &contentType, const QByteArray &body)
{
    if (m_answered)
        return;
    // Set before anything is written or called, so an exchange is answered at most once, even if
    // the callback comes back here.
    m_answered = true;
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
        head += "Content-Type: " + contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "Connection: keep-alive\r\n\r\n";
        m_socket->write(head + body);
    }
    // Runs even when the client has gone; the callback itself checks what still exists.
    if (m_onAnswered)
        m_onAnswered();
}

void HttpExchange::respondCut(const QByteArray &body, qsizetype sentBytes)
{
    if (m_answered)
        return;
    m_answered = true;
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        // The announced length is that of the whole body: for 100 bytes and sentBytes 40 the
        // client is told 100 and receives 40. The answer callback is not run, so the connection
        // stays busy and no later request on it is served while it closes.
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        m_socket->write(head + body.left(sentBytes));
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
}

void HttpExchange::drop()
{
    if (m_answered)
        return;
    m_answered = true;
    // Closes at once and discards unsent bytes, where disconnectFromHost would first write them
    // out.
    if (m_socket)
        m_socket->abort();
}

HttpServer::HttpServer(QObject *parent) : QObject(parent)
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer()
{
    close();
}

bool HttpServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

QString HttpServer::errorString() const
{
    return m_server->errorString();
}

quint16 HttpServer::port() const
{
    return m_server->serverPort();
}

void HttpServer::close()
{
    m_server->close();
    // Works on a copy of the keys, because abort emits disconnected and its handler erases from
    // the map during the loop.
    const auto sockets = m_connections.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
    m_connections.clear();
}

void HttpServer::setWebSocketHandler(const QByteArray &path, SocketHandler handler)
{
    m_socketPath = path;
    m_socketHandler = std::move(handler);
    // The WebSocket server is made once. A later call just replaces the path and the handler,
    // which the lambda reads from the members when a connection arrives.
    if (!m_webSockets) {
        m_webSockets = new QWebSocketServer(QStringLiteral("standin"), QWebSocketServer::NonSecureMode, this);
        connect(m_webSockets, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *socket = m_webSockets->nextPendingConnection()) {
                socket->setParent(this);
                const QByteArray path = socket->requestUrl().path().toUtf8();
                if (m_socketHandler && path == m_socketPath)
                    m_socketHandler(socket, path);
                else
                    socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            }
        });
    }
}

void HttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_connections.insert(socket, std::make_shared<Connection>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            const auto it = m_connections.find(socket);
            if (it != m_connections.end() && !(*it)->upgraded) {
                // The entry goes before the deferred deletion, so a late signal for this socket
                // finds nothing in the map.
                m_connections.erase(it);
                socket->deleteLater();
            }
        });
    }
}

void HttpServer::onReadyRead(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || (*it)->upgraded)
        return;
    Connection &connection = **it;

    // A WebSocket upgrade is passed on unread: Qt's server reads the handshake itself.
    if (connection.buffer.isEmpty() && m_webSockets) {
        // Peeking leaves the handshake in the socket, where handleConnection needs to find it
        // whole. For the same reason this is tried only while nothing has been moved to the
        // buffer.
        const QByteArray head = socket->peek(kMaxHeaderBytes);
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end >= 0 && head.startsWith("GET ") && head.left(end).toLower().contains("upgrade: websocket")) {
            if (m_admission && !m_admission(headersOf(head.left(end).split('\n')))) {
                m_connections.erase(it);
                // Cuts the socket off from this server, whose map no longer knows it. Its deletion
                // is therefore tied to its own disconnected signal below.
                disconnect(socket, nullptr, this, nullptr);
                socket->readAll();
                socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                return;
            }
            // Must precede the removal: connection refers to the object owned by the map entry and
            // may be gone after it.
            connection.upgraded = true;
            disconnect(socket, nullptr, this, nullptr);
            m_connections.remove(socket);
            m_webSockets->handleConnection(socket);
            return;
        }
    }
    connection.buffer += socket->readAll();
    processBuffer(socket);
}

void HttpServer::processBuffer(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    // This copy keeps the connection's state alive through the loop, even if a handler drops the
    // socket or closes the server and the map entry disappears.
    const std::shared_ptr<Connection> connection = *found;
    while (!connection->busy) {
        QByteArray &buffer = connection->buffer;
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (buffer.size() > kMaxHeaderBytes)
                socket->abort();
            return;
        }
        auto exchange = std::make_shared<HttpExchange>();
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        exchange->method = requestLine.value(0);
        exchange->path = requestLine.value(1);
        const qsizetype query = exchange->path.indexOf('?');
        if (query >= 0)
            exchange->path.truncate(query);
        exchange->headers = headersOf(lines);
        bool lengthOk = true;
        // A missing length counts as 0, so such a request ends at its blank line. A length that is
        // no number, negative or too large, or a transfer encoding, aborts the connection, since
        // the start of the next request could not be found.
        const qsizetype length = exchange->headers.value("content-length", "0").toLongLong(&lengthOk);
        if (!lengthOk || length < 0 || length > kMaxBodyBytes
            || exchange->headers.contains("transfer-encoding")) {
            socket->abort();
            return;
        }
        // Waits for more bytes and parses the head again then; nothing has been removed yet. With
        // headerEnd 80 and length 20 the request is complete at 104 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        exchange->body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);

        exchange->m_socket = socket;
        // Set before the handler is called, because the handler may answer at once and clear it.
        // Set afterwards, it would block the connection for good.
        connection->busy = true;
        // A kept exchange can outlive the server, the socket and the connection, so its callback
        // holds weak references to all three and does nothing once one is gone.
        QPointer<HttpServer> self(this);
        QPointer<QTcpSocket> guardedSocket(socket);
        std::weak_ptr<Connection> weakConnection = connection;
        exchange->m_onAnswered = [self, guardedSocket, weakConnection] {
            const auto alive = weakConnection.lock();
            if (!self || !guardedSocket || !alive)
                return;
            alive->busy = false;
            // Later requests of the same connection are read on the next turn of the loop.
            QMetaObject::invokeMethod(
                self, [self, guardedSocket] {
                    if (self && guardedSocket)
                        self->processBuffer(guardedSocket);
                },
                Qt::QueuedConnection);
        };
        if (m_admission && !m_admission(exchange->headers))
            exchange->respond(403, "text/plain", "forbidden");
        else if (m_requestHandler)
            m_requestHandler(exchange);
        else
            exchange->respond(404, "text/plain", "no handler");
    }
}
