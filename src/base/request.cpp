/*
 * Holds the ordered values of a request and converts JSON records into them. The two fromJson()
 * methods call each other, so nested objects and arrays are converted at every depth. A
 * RequestValue has separate members for its possible contents and fills only the one its kind
 * names, so the kind has to be checked before reading. scalarText() relies on decimalText() to
 * give real numbers their text form.
 */
#include "base/request.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>
#include <QVariant>

#include <cmath>

RequestValue::RequestValue(const Request &map) : m_kind(Kind::Map), m_map(map.entries()) {}

RequestValue RequestValue::textList(const QStringList &items)
{
    std::vector<RequestValue> list;
    list.reserve(items.size());
    for (const QString &item : items)
        list.emplace_back(item);
    return RequestValue(std::move(list));
}

RequestValue RequestValue::fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return RequestValue(value.toBool());
    case QJsonValue::Double: {
        // The variant tells integers from reals. As a double, 9007199254740993 would become
        // 9007199254740992.
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
            return RequestValue(variant.toLongLong());
        return RequestValue(value.toDouble());
    }
    case QJsonValue::String:
        return RequestValue(value.toString());
    case QJsonValue::Array: {
        std::vector<RequestValue> list;
        const QJsonArray array = value.toArray();
        list.reserve(array.size());
        for (const QJsonValue &item : array)
            list.push_back(fromJson(item));
        return RequestValue(std::move(list));
    }
    case QJsonValue::Object:
        return RequestValue(Request::fromJson(value.toObject()));
    // Both become the null value, so a null inside an array keeps its place.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return RequestValue();
}

Request RequestValue::toMap() const
{
    return Request(m_map);
}

QString RequestValue::scalarText() const
{
    switch (m_kind) {
    case Kind::Bool:
        return m_bool ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Integer:
        return QString::number(m_integer);
    case Kind::Real:
        return decimalText(m_real);
    case Kind::Text:
        return m_text;
    default:
        return {};
    }
}

bool RequestValue::operator==(const RequestValue &other) const
{
    // Kinds are never converted for a comparison: integer 1 and real 1.0 differ, although both
    // have the text "1".
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Null:
        return true;
    case Kind::Bool:
        return m_bool == other.m_bool;
    case Kind::Integer:
        return m_integer == other.m_integer;
    case Kind::Real:
        return m_real == other.m_real;
    case Kind::Text:
        return m_text == other.m_text;
    case Kind::Map:
        return m_map == other.m_map;
    case Kind::List:
        return m_list == other.m_list;
    case Kind::File:
        return m_file == other.m_file;
    }
    return false;
}

// Each field goes through set(), so a key given twice keeps its first position and takes the last
// value.
Request::Request(std::initializer_list<Field> fields)
{
    for (const Field &field : fields)
        set(field.key, field.value);
}

Request &Request::set(const QString &key, const RequestValue &value)
{
    for (Entry &entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return *this;
        }
    }
    m_entries.emplace_back(key, value);
    return *this;
}

void Request::remove(const QString &key)
{
    std::erase_if(m_entries, [&key](const Entry &entry) { return entry.first == key; });
}

bool Request::contains(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

// A missing key gives the same null as a key that holds null; contains() tells them apart.
RequestValue Request::value(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return {};
}

QString Request::method() const
{
    const RequestValue method = value(QStringLiteral("method"));
    return method.kind() == RequestValue::Kind::Text ? method.toText() : QString();
}

Request Request::fromJson(const QJsonObject &object)
{
    // Filled directly, without the search in set(), since the keys of a JSON object are unique.
    std::vector<Entry> entries;
    entries.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        entries.emplace_back(it.key(), RequestValue::fromJson(it.value()));
    return Request(std::move(entries));
}

QString decimalText(double value)
{
    // Infinity and NaN have no decimal form.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Whole values pass through qint64, so 3.0 gives "3" and -0.0 gives "0". The bound keeps the
    // cast in range and lies just below 2^53, up to which a double holds whole numbers exactly.
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    // The fewest digits that read back as the same double, without an exponent: 1e-7 gives
    // "0.0000001".
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}
