#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class StandinService;

// The records of one area as the service keeps them between requests: the list in its order
// with the row of each id. A record removed leaves a hole until the list is next read whole, so
// a run of removals by id stays one pass.
class AreaRecordSet
{
public:
    explicit AreaRecordSet(QJsonArray records) : m_records(std::move(records)) {}

    // The list without holes.
    QJsonArray &records();
    // Where the record of an id stands; a row is valid until the list is next read whole.
    std::optional<qsizetype> rowOf(qint64 id);
    QJsonObject at(qsizetype row) const { return m_records.at(row).toObject(); }
    void append(const QJsonObject &record);
    void replaceAt(qsizetype row, const QJsonObject &record) { m_records.replace(row, record); }
    void removeAt(qsizetype row, qint64 id);
    // The list may have been changed in place: the rows are found again on the next look-up.
    void forgetRows() { m_rowsKnown = false; }

private:
    void compact();

    QJsonArray m_records;
    QHash<qint64, qsizetype> m_rows;
    bool m_rowsKnown = false;
    qsizetype m_holes = 0;
};

// The records of one area kept as a list under "records", with the next id under "next_id".
// An area opened with a seeder starts with its demo records the first time it is used. Every
// AreaRecords of an area works on the same records; a change is written to the area's file once,
// when the request being answered (or the clock's step) ends.
class AreaRecords
{
public:
    using Seeder = std::function<QJsonArray()>;

    AreaRecords(StandinService &service, QString area, const Seeder &seed = {});

    // Whether the area holds records or was seeded: the clock's steps leave an area that was
    // never used alone instead of seeding it.
    static bool inUse(StandinService &service, const QString &area);

    const QJsonArray &all() const { return m_set->records(); }
    std::optional<QJsonObject> find(qint64 id) const;
    // Adds the record with a new id (returned in the record).
    QJsonObject add(QJsonObject record);
    // Replaces the record with the same id; false when there is none.
    bool replace(const QJsonObject &record);
    bool remove(qint64 id);
    // The list was changed through records(): it is written when the request ends.
    void save();
    QJsonArray &records();

private:
    StandinService &m_service;
    QString m_area;
    AreaRecordSet *m_set;
};

// The records of the servers' areas, with their demo records.
AreaRecords hostRecords(StandinService &service);
AreaRecords sshKeyRecords(StandinService &service);

// Texts and numbers as the stand-in reads them from its records.
namespace RecordRead {
qint64 id(const QJsonValue &value);
QString nowText();
} // namespace RecordRead
