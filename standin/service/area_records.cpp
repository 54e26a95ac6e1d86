/*
 * Keeps an area's records as one JSON list in memory and finds them by id through an index of rows
 * built on demand. AreaRecords is a light handle: it looks up the area's set in the service,
 * changes it there and marks the area changed. Removal only blanks a row, so indexed rows stay
 * valid until a whole read closes the gaps and drops the index.
 */
#include "area_records.h"

#include "standin_service.h"

#include <QDateTime>

namespace {
const QString kRecords = QStringLiteral("records");
const QString kNextId = QStringLiteral("next_id");
const QString kSeeded = QStringLiteral("seeded");
const QString kId = QStringLiteral("id");
} // namespace

QJsonArray &AreaRecordSet::records()
{
    compact();
    return m_records;
}

std::optional<qsizetype> AreaRecordSet::rowOf(qint64 id)
{
    // Compacting comes before the index is filled because it moves rows and clears m_rowsKnown.
    if (!m_rowsKnown) {
        compact();
        m_rows.clear();
        m_rows.reserve(m_records.size());
        for (qsizetype row = 0; row < m_records.size(); ++row) {
            const qint64 key = RecordRead::id(m_records.at(row).toObject().value(kId));
            // With duplicate ids the first row wins, as in append().
            if (!m_rows.contains(key))
                m_rows.insert(key, row);
        }
        m_rowsKnown = true;
    }
    const auto it = m_rows.constFind(id);
    if (it == m_rows.constEnd())
        return std::nullopt;
    return *it;
}

void AreaRecordSet::append(const QJsonObject &record)
{
    m_records.append(record);
    const qint64 id = RecordRead::id(record.value(kId));
    if (m_rowsKnown && !m_rows.contains(id))
        m_rows.insert(id, m_records.size() - 1);
}

void AreaRecordSet::removeAt(qsizetype row, qint64 id)
{
    // The null keeps later rows in place: with ids 5, 6, 7 in rows 0 to 2, removing 6 leaves 7 at
    // row 2 until compact() moves it to row 1.
    m_records.replace(row, QJsonValue());
    m_rows.remove(id);
    ++m_holes;
}

void AreaRecordSet::compact()
{
    if (m_holes == 0)
        return;
    QJsonArray kept;
    for (const QJsonValue &value : std::as_const(m_records)) {
        if (!value.isNull())
            kept.append(value);
    }
    m_records = kept;
    m_holes = 0;
    m_rowsKnown = false;
}

AreaRecords::AreaRecords(StandinService &service, QString area, const Seeder &seed)
    : m_service(service), m_area(std::move(area)), m_set(nullptr)
{
    if (seed && !m_service.area(m_area).value(kSeeded).toBool()) {
        // The seeder may open other areas, so the area is looked up after it.
        const QJsonArray demo = seed();
        AreaRecordSet &set = m_service.recordSet(m_area);
        QJsonObject &stored = m_service.area(m_area);
        // Set even when the demo list is empty; it also keeps deleted demo records from coming
        // back.
        stored.insert(kSeeded, true);
        qint64 nextId = qMax<qint64>(stored.value(kNextId).toInteger(1), 1);
        for (const QJsonValue &value : demo) {
            QJsonObject record = value.toObject();
            record.insert(kId, nextId++);
            set.append(record);
        }
        stored.insert(kNextId, nextId);
        m_service.markChanged(m_area);
    }
    m_set = &m_service.recordSet(m_area);
}

bool AreaRecords::inUse(StandinService &service, const QString &area)
{
    if (service.hasRecordSet(area))
        return true;
    if (!service.hasArea(area))
        return false;
    const QJsonObject &stored = service.area(area);
    return stored.value(kSeeded).toBool() || !stored.value(kRecords).toArray().isEmpty();
}

std::optional<QJsonObject> AreaRecords::find(qint64 id) const
{
    const std::optional<qsizetype> row = m_set->rowOf(id);
    if (!row)
        return std::nullopt;
    return m_set->at(*row);
}

// The counter only goes up: with next_id 8 the record gets 8, and even after its removal the
// following one gets 9. An id already in the record is overwritten.
QJsonObject AreaRecords::add(QJsonObject record)
{
    QJsonObject &stored = m_service.area(m_area);
    const qint64 id = qMax<qint64>(stored.value(kNextId).toInteger(1), 1);
    stored.insert(kNextId, id + 1);
    record.insert(kId, id);
    m_set->append(record);
    m_service.markChanged(m_area);
    return record;
}

bool AreaRecords::replace(const QJsonObject &record)
{
    const std::optional<qsizetype> row = m_set->rowOf(RecordRead::id(record.value(kId)));
    if (!row)
        return false;
    m_set->replaceAt(*row, record);
    m_service.markChanged(m_area);
    return true;
}

bool AreaRecords::remove(qint64 id)
{
    const std::optional<qsizetype> row = m_set->rowOf(id);
    if (!row)
        return false;
    m_set->removeAt(*row, id);
    m_service.markChanged(m_area);
    return true;
}

void AreaRecords::save()
{
    m_service.markChanged(m_area);
}

QJsonArray &AreaRecords::records()
{
    // The caller may edit the list through the reference, so the index goes. A find() builds it
    // again, and ids or order changed through the reference after that go unnoticed.
    m_set->forgetRows();
    return m_set->records();
}

namespace RecordRead {

// Reads ids kept as numbers or text: " 12 " gives 12, while unreadable text or a missing value
// gives 0.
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
