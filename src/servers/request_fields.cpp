#include "servers/request_fields.h"

#include <QJsonDocument>

namespace RequestFields {

QString jsonText(const QJsonObject &map)
{
    return QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact));
}

namespace {
RequestValue fieldValue(const QJsonValue &value)
{
    if (value.isObject())
        return RequestValue(jsonText(value.toObject()));
    return RequestValue::fromJson(value);
}
} // namespace

void appendRecord(Request &request, const QJsonObject &record, const QStringList &order)
{
    for (const QString &key : order) {
        if (record.contains(key) && !request.contains(key))
            request.set(key, fieldValue(record.value(key)));
    }
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (!order.contains(it.key()) && !request.contains(it.key()))
            request.set(it.key(), fieldValue(it.value()));
    }
}

} // namespace RequestFields
