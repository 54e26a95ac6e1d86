#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A reply as the back-end writes it: compact JSON with "code" first, then "msg", then the
// other keys (Qt's writer would sort "cate_list" before "code").
QByteArray replyJson(qint64 code, const QString &msg, const QJsonObject &rest = {});
inline QByteArray okReply(const QJsonObject &rest = {})
{
    return replyJson(0, QString(), rest);
}
