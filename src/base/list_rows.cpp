/*
 * Keeps the records, their keys and a key-to-row hash in step while rows are added, replaced,
 * moved and removed. Edits that shift rows change the two parallel lists between Qt's announcing
 * and closing signals and renew the hash before the closing one, so a view can look rows up while
 * it reacts. Stored records pass through recordStored() and leaving keys through rowLeft(). Drafts
 * hang on the same keys, so they follow a row when it moves. Selection and tickets sit beside the
 * rows: a selection change only touches the tick role, and tickets only compare counters.
 */
#include "base/list_rows.h"

#include "base/json_read.h"

#include <QThreadPool>

#include <algorithm>
#include <utility>

ListRows::ListRows(SelectionState::DisplayRule tickRule, QObject *parent)
    : QAbstractListModel(parent), m_tickRule(tickRule)
{
}

int ListRows::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, being one of its rows, has no children.
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant ListRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_records.size())
        return {};
    const QJsonObject &record = m_records.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(record);
    case RecordRole:
        return QVariant::fromValue(record);
    case IdRole:
        return m_keys.at(index.row());
    case TickedRole:
        return isTicked(m_keys.at(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> ListRows::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(RecordRole, "record");
    names.insert(IdRole, "rowId");
    names.insert(TickedRole, "ticked");
    return names;
}

std::optional<qint64> ListRows::idOf(const QJsonObject &record)
{
    // An id sent as text counts too: "12" reads as 12. Turning away 0 and below keeps record ids
    // apart from the rows' own negative keys.
    const std::optional<qint64> id = JsonRead::integer(record.value(QStringLiteral("id")));
    if (!id || *id <= 0)
        return std::nullopt;
    return id;
}

QList<QJsonObject> ListRows::recordsOf(const QJsonArray &values)
{
    QList<QJsonObject> out;
    out.reserve(values.size());
    for (const QJsonValue &value : values) {
        if (value.isObject())
            out.append(value.toObject());
    }
    return out;
}

QJsonObject ListRows::record(qint64 id) const
{
    const int row = rowOf(id);
    return row < 0 ? QJsonObject() : m_records.at(row);
}

qint64 ListRows::keyFor(const QJsonObject &record)
{
    const std::optional<qint64> id = idOf(record);
    return id ? *id : m_nextOwnKey--;
}

// Duplicates are looked for among the listed rows and within the batch. With 5 listed and no own
// key used yet, records with ids 5, 7, 7 and none give two fresh ones, with keys 7 and -1.
QList<QJsonObject> ListRows::newRecords(const QList<QJsonObject> &records, QList<qint64> &keys)
{
    QList<QJsonObject> fresh;
    QSet<qint64> seen;
    for (const QJsonObject &record : records) {
        const std::optional<qint64> id = idOf(record);
        if (id && (m_rowByKey.contains(*id) || seen.contains(*id)))
            continue;
        if (id)
            seen.insert(*id);
        fresh.append(record);
        keys.append(id ? *id : m_nextOwnKey--);
    }
    return fresh;
}

int ListRows::append(const QList<QJsonObject> &records)
{
    QList<qint64> keys;
    const QList<QJsonObject> fresh = newRecords(records, keys);
    if (fresh.isEmpty())
        return 0;
    const int first = int(m_records.size());
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        // The size before the append is the new row's number, so the key can already be looked up
        // when recordStored() runs.
        m_rowByKey.insert(keys.at(i), int(m_records.size()));
        m_records.append(fresh.at(i));
        m_keys.append(keys.at(i));
        recordStored(keys.at(i), fresh.at(i));
    }
    endInsertRows();
    return int(fresh.size());
}

int ListRows::prepend(const QList<QJsonObject> &records)
{
    QList<qint64> keys;
    const QList<QJsonObject> fresh = newRecords(records, keys);
    if (fresh.isEmpty())
        return 0;
    beginInsertRows({}, 0, int(fresh.size()) - 1);
    m_records = fresh + m_records;
    m_keys = keys + m_keys;
    // The hash is renewed only after this loop, so an override of recordStored() must go by the
    // key and record it is given, not by rowOf().
    for (qsizetype i = 0; i < fresh.size(); ++i)
        recordStored(keys.at(i), fresh.at(i));
    // Each row listed before has shifted down by the size of the batch, so the whole hash is
    // rewritten.
    reindexFrom(0);
    endInsertRows();
    return int(fresh.size());
}

bool ListRows::replace(const QJsonObject &record)
{
    const std::optional<qint64> id = idOf(record);
    return id && replace(*id, record);
}

// The row keeps id as its key even if the record carries another, so later lookups still go by the
// old one.
bool ListRows::replace(qint64 id, const QJsonObject &record)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    setRecord(row, record);
    return true;
}

bool ListRows::change(qint64 id, const QJsonObject &changes)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    // Merging into a copy lets setRecord() compare old with new and stay silent when nothing
    // differs. "id" is skipped because m_keys and the hash would not follow it.
    QJsonObject record = m_records.at(row);
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.key() != u"id")
            record.insert(it.key(), it.value());
    }
    setRecord(row, record);
    return true;
}

bool ListRows::move(qint64 id, int to)
{
    const int from = rowOf(id);
    if (from < 0)
        return false;
    // A found row means the list is not empty, so the upper bound is at least 0. Moving row 1 to 3
    // hands Qt the destination 4, while moving row 3 to 1 hands it 1.
    to = std::clamp(to, 0, int(m_records.size()) - 1);
    if (to == from)
        return true;
    // The model's destination is the row the moved one goes before, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_records.move(from, to);
    m_keys.move(from, to);
    // Only the rows between the two places have a new number.
    reindexFrom(std::min(from, to), std::max(from, to));
    endMoveRows();
    return true;
}

int ListRows::moveAll(const QList<qint64> &ids, int to)
{
    QList<qint64> moving;
    QSet<qint64> chosen;
    moving.reserve(ids.size());
    // These start beyond either end, so the first listed row sets both.
    qsizetype first = m_keys.size();
    qsizetype last = -1;
    for (const qint64 id : ids) {
        const int row = rowOf(id);
        if (row < 0 || chosen.contains(id))
            continue;
        chosen.insert(id);
        moving.append(id);
        first = std::min<qsizetype>(first, row);
        last = std::max<qsizetype>(last, row);
    }
    if (moving.isEmpty())
        return 0;
    const qsizetype count = moving.size();
    // The whole block has to fit: with 5 rows and 2 of them moving, the last possible start is row
    // 3.
    to = int(std::clamp<qsizetype>(to, 0, m_keys.size() - count));
    // Only the span from the first row that changes place to the last: the rows above and below
    // it keep theirs. Above it no row moves, so the rows staying are counted from its start.
    const qsizetype low = std::min<qsizetype>(first, to);
    // With keys 1 2 3 4 5 and ids 4, 2 going to row 0, first is 1 and last is 3, so the span is
    // rows 0 to 3. It becomes 4 2 1 3, and key 5 is not touched.
    const qsizetype high = std::max<qsizetype>(last, to + count - 1);
    QList<qint64> spanKeys;
    spanKeys.reserve(high - low + 1);
    for (qsizetype row = low; row <= high; ++row) {
        if (!chosen.contains(m_keys.at(row)))
            spanKeys.append(m_keys.at(row));
    }
    // Opens a gap for the block among the rows that stay; the copy on the next line overwrites the
    // zeros.
    spanKeys.insert(to - low, count, 0);
    std::copy(moving.cbegin(), moving.cend(), spanKeys.begin() + (to - low));
    if (std::equal(spanKeys.cbegin(), spanKeys.cend(), m_keys.cbegin() + low))
        return int(count); // already in place: nothing to tell a view

    emit layoutAboutToBeChanged();
    // Read after the announcement, since a view may create persistent indexes in answer to it.
    // They are noted by key because their row numbers are about to go out of date.
    const QModelIndexList persistent = persistentIndexList();
    QList<qint64> persistentKeys;
    persistentKeys.reserve(persistent.size());
    for (const QModelIndex &index : persistent)
        persistentKeys.append(m_keys.at(index.row()));
    QList<QJsonObject> spanRecords;
    spanRecords.reserve(spanKeys.size());
    // The hash still describes the old order here, so the records must be gathered before the
    // lists are overwritten and reindexed.
    for (const qint64 key : std::as_const(spanKeys))
        spanRecords.append(m_records.at(rowOf(key)));
    for (qsizetype i = 0; i < spanKeys.size(); ++i) {
        m_keys[low + i] = spanKeys.at(i);
        m_records[low + i] = std::move(spanRecords[i]);
    }
    reindexFrom(low, high);
    QModelIndexList moved;
    moved.reserve(persistent.size());
    // After the reindex rowOf() gives the new rows. Without this step the persistent indexes held
    // by views would point at whichever record now stands in the old row.
    for (qsizetype i = 0; i < persistent.size(); ++i)
        moved.append(index(rowOf(persistentKeys.at(i)), persistent.at(i).column()));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged();
    return int(count);
}

bool ListRows::remove(qint64 id)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    removeRun(row, row);
    return true;
}

int ListRows::removeAll(const QSet<qint64> &ids)
{
    int removed = 0;
    // From the bottom, in runs: each run is one signal and rows above it keep their place.
    for (qsizetype row = m_keys.size() - 1; row >= 0;) {
        if (!ids.contains(m_keys.at(row))) {
            --row;
            continue;
        }
        // Grows the run upwards. With keys 1 2 3 4 and ids 1, 2, 4 the runs are row 3 and then
        // rows 0 to 1: three rows in two removals.
        qsizetype first = row;
        while (first > 0 && ids.contains(m_keys.at(first - 1)))
            --first;
        removed += int(row - first + 1);
        removeRun(first, row);
        row = first - 1;
    }
    return removed;
}

void ListRows::removeRun(qsizetype first, qsizetype last)
{
    beginRemoveRows({}, int(first), int(last));
    // reindexFrom() only writes the keys that remain, so the leaving ones have to be taken out of
    // the hash here. When rowLeft() runs, its key is no longer found but the record is still in
    // m_records.
    for (qsizetype row = first; row <= last; ++row) {
        const qint64 key = m_keys.at(row);
        m_rowByKey.remove(key);
        m_drafts.remove(key);
        rowLeft(key);
    }
    // When every row goes, the list is handed over whole instead of being copied in part by mid().
    if (first == 0 && last == m_records.size() - 1) {
        freeLater(std::exchange(m_records, {}));
    } else {
        freeLater(m_records.mid(first, last - first + 1));
        m_records.remove(first, last - first + 1);
    }
    m_keys.remove(first, last - first + 1);
    reindexFrom(first);
    endRemoveRows();
}

void ListRows::freeLater(QList<QJsonObject> &&records)
{
    // Freeing the records of thousands of rows takes tens of milliseconds: a worker does it, so
    // that what their removal changed shows meanwhile. (Their sharing is thread-safe; copies the
    // screen still holds stay valid.)
    constexpr qsizetype kFreedAtOnce = 200;
    // A short list is not moved from, so it is freed with the caller's temporary.
    if (records.size() < kFreedAtOnce)
        return;
    QThreadPool::globalInstance()->start([gone = std::move(records)]() mutable { gone.clear(); });
}

void ListRows::clear()
{
    if (m_records.isEmpty())
        return;
    beginRemoveRows({}, 0, int(m_records.size()) - 1);
    for (qint64 key : std::as_const(m_keys))
        rowLeft(key);
    freeLater(std::exchange(m_records, {}));
    // m_nextOwnKey is not set back, so a row without an id never gets the key of a cleared one.
    m_keys.clear();
    m_rowByKey.clear();
    m_drafts.clear();
    endRemoveRows();
}

void ListRows::resetTo(const QList<QJsonObject> &records)
{
    beginResetModel();
    // Each old key is reported as leaving, even one that comes back below, where recordStored()
    // reports it again.
    for (qint64 key : std::as_const(m_keys))
        rowLeft(key);
    QHash<qint64, QJsonObject> drafts;
    freeLater(std::exchange(m_records, {}));
    m_keys.clear();
    m_rowByKey.clear();
    m_rowByKey.reserve(records.size());
    for (const QJsonObject &record : records) {
        const std::optional<qint64> id = idOf(record);
        if (id && m_rowByKey.contains(*id))
            continue;
        const qint64 key = id ? *id : m_nextOwnKey--;
        m_rowByKey.insert(key, int(m_records.size()));
        m_records.append(record);
        m_keys.append(key);
        recordStored(key, record);
        // Drafts carry over for ids that are listed again. A row without an id gets a new key, so
        // its drafts go.
        if (m_drafts.contains(key))
            drafts.insert(key, m_drafts.value(key));
    }
    m_drafts = drafts;
    endResetModel();
}

// Listed ids 1 2 3 becoming 3 1 4 takes three steps: 2 is removed, 3 moves up to row 0, and 4 is
// inserted at row 2, while 1 is then already in place.
void ListRows::replaceAll(const QList<QJsonObject> &records)
{
    // Only real ids get in here, so listed rows without one are removed below and their records
    // inserted under new keys.
    QSet<qint64> wanted;
    QList<QJsonObject> target;
    for (const QJsonObject &record : records) {
        const std::optional<qint64> id = idOf(record);
        if (id && wanted.contains(*id))
            continue;
        if (id)
            wanted.insert(*id);
        target.append(record);
    }

    // Rows that are gone, from the bottom, in runs.
    for (qsizetype row = m_keys.size() - 1; row >= 0;) {
        if (wanted.contains(m_keys.at(row))) {
            --row;
            continue;
        }
        qsizetype first = row;
        while (first > 0 && !wanted.contains(m_keys.at(first - 1)))
            --first;
        removeRun(first, row);
        row = first - 1;
    }

    // Then each position in turn: kept in place, moved up from further down, or inserted.
    for (qsizetype i = 0; i < target.size(); ++i) {
        const QJsonObject &record = target.at(i);
        const std::optional<qint64> id = idOf(record);
        if (id && i < m_keys.size() && m_keys.at(i) == *id) {
            setRecord(int(i), record);
            continue;
        }
        // Rows above i are settled and each id occurs once in target, so a listed record can only
        // turn up further down.
        const int from = id ? rowOf(*id) : -1;
        if (from > i) {
            beginMoveRows({}, from, from, {}, int(i));
            m_records.move(from, i);
            m_keys.move(from, i);
            reindexFrom(i, from);
            endMoveRows();
            setRecord(int(i), record);
            continue;
        }
        const qint64 key = id ? *id : m_nextOwnKey--;
        beginInsertRows({}, int(i), int(i));
        m_records.insert(i, record);
        m_keys.insert(i, key);
        recordStored(key, record);
        reindexFrom(i);
        endInsertRows();
    }
}

void ListRows::startGeneration()
{
    // Raising both counters makes earlier tickets fail isOfGeneration() as well as isCurrent().
    ++m_generation;
    ++m_serial;
}

ListRows::Ticket ListRows::issueTicket(qint64 page)
{
    // After a ticket with serial 8 the next gets 9; the first then fails isCurrent() but still
    // passes isOfGeneration().
    return Ticket{m_generation, ++m_serial, page};
}

bool ListRows::isCurrent(const Ticket &ticket) const
{
    return ticket.generation == m_generation && ticket.serial == m_serial;
}

void ListRows::setSelection(const SelectionState &selection)
{
    m_selection = selection;
    tickedChanged();
}

void ListRows::setTicked(qint64 id, bool ticked)
{
    m_selection.setTicked(id, ticked);
    tickedChanged();
}

void ListRows::selectAll(bool on)
{
    m_selection.selectAll(on);
    tickedChanged();
}

QJsonValue ListRows::draft(qint64 id, const QString &name) const
{
    const auto it = m_drafts.constFind(id);
    // Undefined stands for no draft, so a draft that holds null can be told from a missing one.
    return it == m_drafts.cend() ? QJsonValue(QJsonValue::Undefined) : it->value(name);
}

bool ListRows::hasDraft(qint64 id, const QString &name) const
{
    const auto it = m_drafts.constFind(id);
    return it != m_drafts.cend() && it->contains(name);
}

void ListRows::setDraft(qint64 id, const QString &name, const QJsonValue &value)
{
    if (!contains(id))
        return;
    if (value.isUndefined()) {
        auto it = m_drafts.find(id);
        if (it == m_drafts.end())
            return;
        it->remove(name);
        // Dropping an emptied map keeps m_drafts to rows that do have a draft.
        if (it->isEmpty())
            m_drafts.erase(it);
        return;
    }
    m_drafts[id].insert(name, value);
}

void ListRows::clearDrafts(qint64 id)
{
    m_drafts.remove(id);
}

void ListRows::recordStored(qint64, const QJsonObject &) {}

void ListRows::rowLeft(qint64) {}

QString ListRows::displayText(const QJsonObject &) const
{
    return {};
}

void ListRows::reindexFrom(qsizetype first, qsizetype last)
{
    // The default of -1 means up to the last row. When first is past the end, as after removing
    // the bottom rows, the loop does nothing.
    if (last < 0 || last >= m_keys.size())
        last = m_keys.size() - 1;
    for (qsizetype row = first; row <= last; ++row)
        m_rowByKey.insert(m_keys.at(row), int(row));
}

bool ListRows::setRecord(int row, const QJsonObject &record)
{
    // An equal record ends here without hook or signal, which keeps replaceAll() quiet for rows
    // that did not change.
    if (m_records.at(row) == record)
        return false;
    m_records[row] = record;
    recordStored(m_keys.at(row), record);
    const QModelIndex at = index(row);
    // IdRole is left out because the key of a row does not change with its record.
    emit dataChanged(at, at, {Qt::DisplayRole, RecordRole});
    return true;
}

void ListRows::tickedChanged()
{
    // An empty list has no valid index to report, but the selection itself may still have changed.
    if (!m_records.isEmpty())
        emit dataChanged(index(0), index(int(m_records.size()) - 1), {TickedRole});
    emit selectionChanged();
}
