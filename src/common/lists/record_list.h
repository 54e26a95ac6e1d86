#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

// The records a card-list screen shows (servers, key pairs, accounts), found by their id.
class RecordList final
{
    Q_DISABLE_COPY_MOVE(RecordList)

public:
    RecordList() = default;

    // A record's id; 0 for anything unreadable.
    static qint64 idOf(const QJsonValue &record);

    const QJsonArray &all() const { return m_records; }
    bool isEmpty() const { return m_records.isEmpty(); }
    qsizetype size() const { return m_records.size(); }
    void set(const QJsonArray &records) { m_records = records; }
    // The index of the first record with that id, or -1.
    int indexOf(qint64 id) const;
    // The first record with that id, or the empty map.
    QJsonObject row(qint64 id) const;
    void prepend(const QJsonObject &record) { m_records.prepend(record); }
    void append(const QJsonObject &record) { m_records.append(record); }
    // Every record with that id is replaced, or removed.
    void replace(qint64 id, const QJsonObject &record);
    void remove(qint64 id);

private:
    QJsonArray m_records;
};
