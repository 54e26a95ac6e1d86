#include "area_records.h"

#include "standin_service.h"

#include <QDateTime>

namespace {
const QString kRecords = QStringLiteral("records");
const QString kNextId = QStringLiteral("next_id");
const QString kSeeded = QStringLiteral("seeded");
} // namespace

AreaRecords::AreaRecords(StandinService &service, QString area, const Seeder &seed)
    : m_service(service), m_area(std::move(area))
{
    if (seed && !m_service.area(m_area).value(kSeeded).toBool()) {
        // The seeder may open other areas, so the area is looked up again afterwards.
        const QJsonArray demo = seed();
        QJsonObject &stored = m_service.area(m_area);
        stored.insert(kSeeded, true);
        QJsonArray records = stored.value(kRecords).toArray();
        qint64 nextId = qMax<qint64>(stored.value(kNextId).toInteger(1), 1);
        for (const QJsonValue &value : demo) {
            QJsonObject record = value.toObject();
            record.insert(QStringLiteral("id"), nextId++);
            records.append(record);
        }
        stored.insert(kRecords, records);
        stored.insert(kNextId, nextId);
        m_service.saveArea(m_area);
    }
    m_records = m_service.area(m_area).value(kRecords).toArray();
}

std::optional<QJsonObject> AreaRecords::find(qint64 id) const
{
    for (const QJsonValue &value : m_records) {
        if (RecordRead::id(value.toObject().value(QStringLiteral("id"))) == id)
            return value.toObject();
    }
    return std::nullopt;
}

QJsonObject AreaRecords::add(QJsonObject record)
{
    QJsonObject &stored = m_service.area(m_area);
    const qint64 id = qMax<qint64>(stored.value(kNextId).toInteger(1), 1);
    stored.insert(kNextId, id + 1);
    record.insert(QStringLiteral("id"), id);
    m_records.append(record);
    save();
    return record;
}

bool AreaRecords::replace(const QJsonObject &record)
{
    const qint64 id = RecordRead::id(record.value(QStringLiteral("id")));
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (RecordRead::id(m_records.at(i).toObject().value(QStringLiteral("id"))) == id) {
            m_records.replace(i, record);
            save();
            return true;
        }
    }
    return false;
}

bool AreaRecords::remove(qint64 id)
{
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (RecordRead::id(m_records.at(i).toObject().value(QStringLiteral("id"))) == id) {
            m_records.removeAt(i);
            save();
            return true;
        }
    }
    return false;
}

void AreaRecords::save()
{
    m_service.area(m_area).insert(kRecords, m_records);
    m_service.saveArea(m_area);
}

namespace RecordRead {

qint64 id(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed().toLongLong();
    return value.toInteger(0);
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace RecordRead
