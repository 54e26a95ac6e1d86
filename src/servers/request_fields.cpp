/*
 * Fills a request from a record in two passes, neither of which overwrites a key that is already
 * there.
 */
#include "servers/request_fields.h"

#include "base/json_read.h"

namespace RequestFields {

namespace {
RequestValue fieldValue(const QJsonValue &value)
{
    // Only a map at the top level becomes text; a list goes to fromJson with whatever it holds.
    if (value.isObject())
        return RequestValue(JsonText::compact(value.toObject()));
    return RequestValue::fromJson(value);
}
} // namespace

void appendRecord(Request &request, const QJsonObject &record, const QStringList &order)
{
    for (const QString &key : order) {
        if (record.contains(key) && !request.contains(key))
            request.set(key, fieldValue(record.value(key)));
    }
    // With the order id, name and a record holding alias and id, the request gets id first and
    // alias here.
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (!order.contains(it.key()) && !request.contains(it.key()))
            request.set(it.key(), fieldValue(it.value()));
    }
}

} // namespace RequestFields
