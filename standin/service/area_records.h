#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class StandinService;

// The records of one area kept as a list under "records", with the next id under "next_id".
// An area opened with a seeder starts with its demo records the first time it is used.
class AreaRecords
{
public:
    using Seeder = std::function<QJsonArray()>;

    AreaRecords(StandinService &service, QString area, const Seeder &seed = {});

    const QJsonArray &all() const { return m_records; }
    std::optional<QJsonObject> find(qint64 id) const;
    // Adds the record with a new id (returned in the record) and saves the area.
    QJsonObject add(QJsonObject record);
    // Replaces the record with the same id; false when there is none.
    bool replace(const QJsonObject &record);
    bool remove(qint64 id);
    // Writes the list back and saves the area.
    void save();
    QJsonArray &records() { return m_records; }

private:
    StandinService &m_service;
    QString m_area;
    QJsonArray m_records;
};

// The records of the servers' areas, with their demo records.
AreaRecords hostRecords(StandinService &service);
AreaRecords sshKeyRecords(StandinService &service);

// Texts and numbers as the stand-in reads them from its records.
namespace RecordRead {
qint64 id(const QJsonValue &value);
QString nowText();
} // namespace RecordRead
