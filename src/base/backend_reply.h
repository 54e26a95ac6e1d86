#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The decoded reply of a back-end method: code 0 is success, anything else a failure whose
// text is msg. A reply that is not a JSON object decodes as the local failure 102.
class BackendReply
{
public:
    static constexpr int localFailureCode = 102;
    static constexpr int transportFailureCode = 101;

    BackendReply() = default;
    explicit BackendReply(QJsonObject object) : m_object(std::move(object)) {}
    static BackendReply decode(const QString &text);
    static BackendReply decode(const QByteArray &bytes);
    // The reply a caller gets when the client itself fails: {"code":code,"msg":msg}.
    static BackendReply failure(int code, const QString &msg);
    static QString failureText(int code, const QString &msg);

    // A number or a numeric text; a missing, null or unreadable code counts as 102.
    qint64 code() const;
    bool ok() const { return code() == 0; }
    // The back-end's text; a failure without one reads as "软件运行错误01".
    QString msg() const;

    bool contains(const QString &key) const { return m_object.contains(key); }
    QJsonValue value(const QString &key) const { return m_object.value(key); }
    QString text(const QString &key, const QString &fallback = {}) const;
    qint64 integer(const QString &key, qint64 fallback = 0) const;
    bool boolean(const QString &key, bool fallback = false) const;
    QJsonObject object(const QString &key) const;
    QJsonArray array(const QString &key) const;
    // The maps of a list key (or of a map keyed by id); anything else gives the empty list.
    QJsonArray records(const QString &key) const;

    const QJsonObject &json() const { return m_object; }

private:
    QJsonObject m_object;
};
