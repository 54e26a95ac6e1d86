/*
 * Finds and edits records by scanning the array and comparing ids through idOf(), so id 0 matches
 * the records whose id can't be read.
 */
#include "common/lists/record_list.h"

#include "base/json_read.h"

qint64 RecordList::idOf(const QJsonValue &record)
{
    return JsonRead::integer(JsonRead::object(record).value(QStringLiteral("id")), 0);
}

int RecordList::indexOf(qint64 id) const
{
    for (int i = 0; i < m_records.size(); ++i) {
        if (idOf(m_records.at(i)) == id)
            return i;
    }
    return -1;
}

QJsonObject RecordList::row(qint64 id) const
{
    const int index = indexOf(id);
    return index < 0 ? QJsonObject() : m_records.at(index).toObject();
}

void RecordList::replace(qint64 id, const QJsonObject &record)
{
    for (int i = 0; i < m_records.size(); ++i) {
        if (idOf(m_records.at(i)) == id)
            m_records.replace(i, record);
    }
}

void RecordList::remove(qint64 id)
{
    // Backwards, since removeAt() shifts later records down: going forward over ids 5, 5, the
    // second would move to index 0 and be skipped.
    for (int i = int(m_records.size()) - 1; i >= 0; --i) {
        if (idOf(m_records.at(i)) == id)
            m_records.removeAt(i);
    }
}
