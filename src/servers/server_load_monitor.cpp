/*
 * Keeps a load connection alive with a repeating timer and turns its messages into the card's
 * view. m_closed steers it: openConnection clears it, closing, failure and disconnection set it,
 * and onTick reconnects only while it is set. A message passes through HostLoadFrame::parse and
 * HostLoad::applyFrame into m_view before the signals go out, so listeners find the new state.
 * m_socket points to the current connection only; an older socket is cut off from the slots before
 * it is closed.
 */
#include "servers/server_load_monitor.h"

#include "base/app_globals.h"
#include "base/json_read.h"

#include <QNetworkProxy>
#include <QWebSocket>

ServerLoadMonitor::ServerLoadMonitor(const QJsonObject &host, QObject *parent)
    : QObject(parent), m_host(host), m_key(connectionKey(host))
{
    m_timer.setInterval(retryIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ServerLoadMonitor::onTick);
    openConnection();
    m_timer.start();
}

ServerLoadMonitor::~ServerLoadMonitor()
{
    m_timer.stop();
    // This also disconnects the socket's signals, so no slot runs on a monitor that is being
    // destroyed.
    closeConnection();
}

QUrl ServerLoadMonitor::socketUrl()
{
    const QUrl base(globals().backendBaseUrl);
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(base.host());
    // Only host and port come from the base address; without a port there, 80 is used.
    url.setPort(base.port(80));
    url.setPath(QStringLiteral("/socket.host.system"));
    return url;
}

QString ServerLoadMonitor::connectionKey(const QJsonObject &host)
{
    return JsonRead::text(host.value(QStringLiteral("name"))) +
           JsonRead::text(host.value(QStringLiteral("port"))) +
           JsonRead::text(host.value(QStringLiteral("password")));
}

void ServerLoadMonitor::setHost(const QJsonObject &host)
{
    // Stored even when the key is unchanged, because the next frame is applied with this record's
    // current fields.
    m_host = host;
    const QString key = connectionKey(host);
    if (key == m_key)
        return;
    m_key = key;
    closeConnection();
}

bool ServerLoadMonitor::isConnected() const
{
    // m_closed is already false during the handshake, so the socket's state has to be tested too.
    return m_socket && !m_closed && m_socket->state() == QAbstractSocket::ConnectedState;
}

void ServerLoadMonitor::openConnection()
{
    closeConnection();
    // Has to follow closeConnection, which sets the flag. Clearing it before the handshake ends
    // keeps the next tick from starting a second attempt over this one.
    m_closed = false;
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
    m_socket = socket;
    connect(socket, &QWebSocket::connected, this, &ServerLoadMonitor::onConnected);
    connect(socket, &QWebSocket::textMessageReceived, this, &ServerLoadMonitor::onTextMessage);
    // Qt 6.4 names the signal error(); later versions add errorOccurred() for it.
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &ServerLoadMonitor::onError);
    connect(socket, &QWebSocket::disconnected, this, &ServerLoadMonitor::onDisconnected);
    // Opened last, once the size limits and signal connections are in place.
    socket->open(socketUrl());
}

void ServerLoadMonitor::closeConnection()
{
    m_closed = true;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    if (!socket)
        return;
    // Frames still arriving on the old connection are dropped with it.
    disconnect(socket, nullptr, this, nullptr);
    socket->close();
    // Deletion waits for the event loop, because this can run inside one of the socket's own
    // signals, for example when a viewChanged listener calls setHost.
    socket->deleteLater();
}

void ServerLoadMonitor::onTick()
{
    if (m_closed)
        openConnection();
}

void ServerLoadMonitor::onConnected()
{
    if (m_socket)
        m_socket->sendTextMessage(JsonRead::text(m_host.value(QStringLiteral("name"))));
}

void ServerLoadMonitor::onTextMessage(const QString &text)
{
    const auto frame = HostLoadFrame::parse(text.toUtf8());
    if (!frame)
        return;
    // The old view is the input, so what a frame leaves untouched carries over.
    m_view = HostLoad::applyFrame(m_view, *frame, m_host);
    emit frameReceived(*frame);
    emit viewChanged();
}

void ServerLoadMonitor::onError()
{
    if (!m_socket)
        return;
    showFailure(m_socket->errorString());
}

void ServerLoadMonitor::showFailure(const QString &error)
{
    // Set before the signals, so listeners see isConnected as false, and a disconnected signal
    // that follows is not shown as a second failure.
    m_closed = true;
    m_view = HostLoad::applyConnectionError(m_view, error);
    emit connectionFailed(error);
    emit viewChanged();
}

void ServerLoadMonitor::onDisconnected()
{
    // A message over the limit ends the connection from this side, without an error signal.
    if (m_socket && !m_closed && m_socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
        // With no error signal to rely on, the text comes from the close reason.
        showFailure(m_socket->closeReason());
        return;
    }
    // An ordinary close leaves the view as it is and emits nothing; the next tick reconnects.
    m_closed = true;
}
