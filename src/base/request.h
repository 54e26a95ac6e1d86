#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class Request;

// A file sent as its own part of the multipart body.
struct FilePart
{
    QString fileName;
    QByteArray mediaType = QByteArrayLiteral("application/octet-stream");
    QByteArray bytes;
    bool operator==(const FilePart &) const = default;
};

// One value of a request: null, boolean, integer, real number, text, nested map, list or file.
class RequestValue
{
public:
    enum class Kind { Null, Bool, Integer, Real, Text, Map, List, File };
    using Entry = std::pair<QString, RequestValue>;

    RequestValue() = default; // null
    RequestValue(std::nullptr_t) {}
    RequestValue(bool value) : m_kind(Kind::Bool), m_bool(value) {}
    RequestValue(int value) : m_kind(Kind::Integer), m_integer(value) {}
    RequestValue(unsigned int value) : m_kind(Kind::Integer), m_integer(value) {}
    RequestValue(long value) : m_kind(Kind::Integer), m_integer(value) {}
    RequestValue(long long value) : m_kind(Kind::Integer), m_integer(value) {}
    RequestValue(double value) : m_kind(Kind::Real), m_real(value) {}
    RequestValue(const QString &value) : m_kind(Kind::Text), m_text(value) {}
    RequestValue(const char *value) : m_kind(Kind::Text), m_text(QString::fromUtf8(value)) {}
    RequestValue(const char16_t *value) : m_kind(Kind::Text), m_text(QString::fromUtf16(value)) {}
    RequestValue(const Request &map);
    RequestValue(std::vector<RequestValue> list) : m_kind(Kind::List), m_list(std::move(list)) {}
    RequestValue(FilePart file) : m_kind(Kind::File), m_file(std::move(file)) {}

    static RequestValue list(std::initializer_list<RequestValue> items) { return RequestValue(std::vector<RequestValue>(items)); }
    static RequestValue textList(const QStringList &items);
    // Converts a value of a kept record; integers stay integers (never through a double).
    static RequestValue fromJson(const QJsonValue &value);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool toBool() const { return m_bool; }
    qint64 toInteger() const { return m_integer; }
    double toReal() const { return m_real; }
    const QString &toText() const { return m_text; }
    const std::vector<Entry> &mapEntries() const { return m_map; }
    const std::vector<RequestValue> &listItems() const { return m_list; }
    const FilePart &file() const { return m_file; }
    Request toMap() const;

    // Decimal text of a number, "true"/"false", the text itself; empty for the other kinds.
    QString scalarText() const;
    bool operator==(const RequestValue &other) const;

private:
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    qint64 m_integer = 0;
    double m_real = 0;
    QString m_text;
    std::vector<Entry> m_map;
    std::vector<RequestValue> m_list;
    FilePart m_file;
};

// A request map: keys in insertion order, since the form fields go out in that order.
class Request
{
public:
    using Entry = RequestValue::Entry;

    // One key and value of a request literal; the key may be a plain C string.
    struct Field
    {
        Field(const char *key, RequestValue value) : key(QString::fromUtf8(key)), value(std::move(value)) {}
        Field(QString key, RequestValue value) : key(std::move(key)), value(std::move(value)) {}
        QString key;
        RequestValue value;
    };

    Request() = default;
    Request(std::initializer_list<Field> fields);
    explicit Request(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    // Replaces the value in place when the key is present, otherwise appends it.
    Request &set(const QString &key, const RequestValue &value);
    Request &set(const char *key, const RequestValue &value) { return set(QString::fromUtf8(key), value); }
    void remove(const QString &key);
    bool contains(const QString &key) const;
    RequestValue value(const QString &key) const;
    QString method() const;

    const std::vector<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    int size() const { return int(m_entries.size()); }
    bool operator==(const Request &other) const = default;

    // Converts a kept record or form map; the keys of a QJsonObject come in its (sorted) order.
    static Request fromJson(const QJsonObject &object);

private:
    std::vector<Entry> m_entries;
};

// The text of a number as the back-end expects it: plain decimal, never an exponent, never "3.0".
QString decimalText(double value);
