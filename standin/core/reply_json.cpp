/*
 * Assembles the reply text by hand from two separately serialised objects, so that the key order
 * is fixed.
 */
#include "reply_json.h"

#include <QJsonDocument>
#include <QJsonValue>

QByteArray replyJson(qint64 code, const QString &msg, const QJsonObject &rest)
{
    // Works on a copy without these two keys, so neither can appear twice in the reply.
    QJsonObject others = rest;
    others.remove(QStringLiteral("code"));
    others.remove(QStringLiteral("msg"));
    // The one-key object borrows Qt's escaping. For hi it gives {"m":"hi"}, 10 characters, of
    // which the 4 from position 5 are the quoted text.
    const QByteArray msgJson = QJsonDocument(QJsonObject{{QStringLiteral("m"), msg}}).toJson(QJsonDocument::Compact);
    // {"m":"..."} -> "..."
    QByteArray out = "{\"code\":" + QByteArray::number(code) + ",\"msg\":" + msgJson.mid(5, msgJson.size() - 6);
    if (!others.isEmpty()) {
        const QByteArray tail = QJsonDocument(others).toJson(QJsonDocument::Compact);
        out += ',' + tail.mid(1); // drops the opening brace, keeps the closing one
    } else {
        out += '}';
    }
    return out;
}
