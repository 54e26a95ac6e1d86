#pragma once
// A GET sent as its raw request line over a socket: the path goes out byte for byte, where the
// client's network library would first remove its dot segments ("/a/../b" becomes "/b").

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

// The response to "GET <path> HTTP/1.1" on the loopback port; none when no complete response
// arrives within a few seconds (a bound that only catches a hang). The events of the thread run
// meanwhile, so a server on the same thread answers.
inline std::optional<Response> get(quint16 port, const QByteArray &path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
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

} // namespace RawHttp
