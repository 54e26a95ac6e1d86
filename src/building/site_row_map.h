#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The site rows of an install, per server: key a server id as decimal text, value that
// server's SiteRow list. Entries keep the order they were first given in (a QJsonObject would
// sort "10" before "9"), also through the stored JSON text and the route argument.
class SiteRowMap final
{
public:
    struct Entry
    {
        QString key;
        QJsonArray rows;
        bool operator==(const Entry &) const = default;
    };

    SiteRowMap() = default;

    bool isEmpty() const { return m_entries.isEmpty(); }
    int size() const { return int(m_entries.size()); }
    const QList<Entry> &entries() const { return m_entries; }
    QStringList keys() const;
    bool contains(const QString &key) const;
    // The rows of a server; none when it has no entry.
    QJsonArray rows(const QString &key) const;
    // Replaces the entry's rows in place, or appends a new entry.
    void setRows(const QString &key, const QJsonArray &rows);
    // One row, for writing back into it; none outside the map.
    QJsonObject row(int entry, int index) const;
    void setRow(int entry, int index, const QJsonObject &row);

    // The entries whose key is one of the server ids, in the map's order.
    SiteRowMap only(const QList<qint64> &hostIds) const;
    // The number of rows of those servers.
    int rowCount(const QList<qint64> &hostIds) const;

    // A JSON object text with the entries in order.
    QString toJsonText() const;
    // The map of a stored JSON object text in its written order: list values keep their items
    // that are maps, any other value becomes an empty list. None unless the text is an object.
    static std::optional<SiteRowMap> fromJsonText(const QString &text);

    // The route argument: a list of [key, rows] pairs in order.
    QJsonValue toRouteValue() const;
    // Reads that list; a plain JSON object is accepted too (in its key order).
    static SiteRowMap fromRouteValue(const QJsonValue &value);

    bool operator==(const SiteRowMap &) const = default;

private:
    static QJsonArray mapsOf(const QJsonValue &value);
    int indexOf(const QString &key) const;

    QList<Entry> m_entries;
};
