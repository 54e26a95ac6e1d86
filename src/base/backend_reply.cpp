#include "base/backend_reply.h"

#include "base/json_read.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {
const QString kLocalFailureMsg = QStringLiteral("软件运行错误01");
}

BackendReply BackendReply::decode(const QString &text)
{
    return decode(text.toUtf8());
}

BackendReply BackendReply::decode(const QByteArray &bytes)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The JSON reader refuses a text with a broken UTF-8 sequence; such a reply is read with
    // the broken bytes replaced, so that one bad title does not fail a whole list.
    if (error.error == QJsonParseError::IllegalUTF8String)
        document = QJsonDocument::fromJson(QString::fromUtf8(bytes).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(localFailureCode, kLocalFailureMsg);
    return BackendReply(document.object());
}

BackendReply BackendReply::failure(int code, const QString &msg)
{
    return BackendReply(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}});
}

QString BackendReply::failureText(int code, const QString &msg)
{
    // QJsonObject writes its keys sorted; "code" comes before "msg".
    const QJsonObject object{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

qint64 BackendReply::code() const
{
    return JsonRead::integer(m_object.value(QStringLiteral("code"))).value_or(localFailureCode);
}

QString BackendReply::msg() const
{
    const QString msg = JsonRead::text(m_object.value(QStringLiteral("msg")));
    // A failure always says something: one the back-end sent without a text reads as the
    // client's own failure text.
    if (msg.trimmed().isEmpty() && !ok())
        return kLocalFailureMsg;
    return msg;
}

QString BackendReply::text(const QString &key, const QString &fallback) const
{
    return JsonRead::text(m_object.value(key), fallback);
}

qint64 BackendReply::integer(const QString &key, qint64 fallback) const
{
    return JsonRead::integer(m_object.value(key), fallback);
}

bool BackendReply::boolean(const QString &key, bool fallback) const
{
    return JsonRead::boolean(m_object.value(key), fallback);
}

QJsonObject BackendReply::object(const QString &key) const
{
    return JsonRead::object(m_object.value(key));
}

QJsonArray BackendReply::array(const QString &key) const
{
    return JsonRead::array(m_object.value(key));
}

QJsonArray BackendReply::records(const QString &key) const
{
    return JsonRead::records(m_object.value(key));
}
