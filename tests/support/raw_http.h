#pragma once
// Requests sent as their raw bytes over a socket: a GET's path goes out byte for byte, where the
// client's network library would first remove its dot segments ("/a/../b" becomes "/b"), and a
// request's headers are exactly those given.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <optional>

namespace RawHttp {

struct Response
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// The Host header line the client sends to a loopback port.
inline QByteArray hostLine(quint16 port)
{
    return "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
}

// The response to the request's bytes on the loopback port; none when no complete response
// arrives within a few seconds (a bound that only catches a hang). The events of the thread run
// meanwhile, so a server on the same thread answers.
inline std::optional<Response> send(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(request);
    QByteArray received;
    std::optional<Response> response;
    const bool complete = QTest::qWaitFor(
        [&] {
            received += socket.readAll();
            const qsizetype headerEnd = received.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return false;
            Response parsed;
            const QList<QByteArray> lines = received.left(headerEnd).split('\n');
            parsed.status = lines.value(0).split(' ').value(1).toInt();
            qsizetype length = 0;
            for (const QByteArray &line : lines) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                if (name == "content-length")
                    length = line.mid(colon + 1).trimmed().toLongLong();
                else if (name == "content-type")
                    parsed.contentType = line.mid(colon + 1).trimmed();
            }
            if (received.size() < headerEnd + 4 + length)
                return false;
            parsed.body = received.mid(headerEnd + 4, length);
            response = parsed;
            return true;
        },
        5000);
    return complete ? response : std::nullopt;
}

// The response to "GET <path> HTTP/1.1" with the client's Host.
inline std::optional<Response> get(quint16 port, const QByteArray &path)
{
    return send(port, "GET " + path + " HTTP/1.1\r\n" + hostLine(port) + "Connection: close\r\n\r\n");
}

} // namespace RawHttp
