#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One part of a multipart form as received: a field, or a file when fileName is set.
struct FormPart
{
    QString name;
    QByteArray value;
    bool isFile = false;
    QString fileName;
    QByteArray contentType;
};

// The decoded form of a request, in the order its parts were sent.
class FormData
{
public:
    // Decodes a multipart/form-data body; the boundary may come quoted. None when malformed.
    static std::optional<FormData> decode(const QByteArray &contentTypeHeader, const QByteArray &body);

    const QList<FormPart> &parts() const { return m_parts; }
    bool contains(const QString &name) const;
    // The first field of that name as text, or the fallback.
    QString text(const QString &name, const QString &fallback = {}) const;
    qint64 integer(const QString &name, qint64 fallback = 0) const;
    // Every value of a repeated field.
    QStringList texts(const QString &name) const;
    // The field names in order (files included).
    QStringList names() const;
    QString method() const { return text(QStringLiteral("method")); }

    void append(FormPart part) { m_parts.append(std::move(part)); }

private:
    QList<FormPart> m_parts;
};
