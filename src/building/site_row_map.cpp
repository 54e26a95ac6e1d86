/*
 * Holds the rows of each server in a plain list that indexOf searches from the front. The map can
 * be written as a JSON text or as a route value and read back from either. Both readers pass the
 * rows through mapsOf and keep one entry per key, which indexOf needs, as it stops at the first
 * match.
 */
#include "building/site_row_map.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The keys of the outermost object of a JSON text, in the order written. The text has been
// parsed as an object already, so it is well formed.
QStringList topLevelKeys(const QString &text)
{
    // The text is scanned by hand because the parsed object no longer has the written order. For
    // {"10":[{"id":1}],"9":[]} the result is "10", "9"; the inner "id" is at depth 3 and is passed
    // over.
    QStringList keys;
    int depth = 0;
    bool expectKey = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'"') {
            qsizetype end = i + 1;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string.
            while (end < text.size() && text.at(end) != u'"')
                end += text.at(end) == u'\\' ? 2 : 1;
            // At depth 1 a string can be a key or a value. expectKey is set by the opening brace
            // and by each comma at that depth, and cleared once the key is read, so a string value
            // is not taken for a key.
            if (depth == 1 && expectKey) {
                // Decode the key's escapes through the JSON reader itself.
                const QString literal = u'[' + text.mid(i, end - i + 1) + u']';
                keys.append(QJsonDocument::fromJson(literal.toUtf8()).array().at(0).toString());
                expectKey = false;
            }
            // Going on after the closing quote keeps braces, brackets and commas inside strings
            // from being counted.
            i = end;
        } else if (ch == u'{' || ch == u'[') {
            ++depth;
            expectKey = depth == 1;
        } else if (ch == u'}' || ch == u']') {
            --depth;
        } else if (ch == u',' && depth == 1) {
            expectKey = true;
        }
    }
    return keys;
}
} // namespace

QStringList SiteRowMap::keys() const
{
    QStringList out;
    for (const Entry &entry : m_entries)
        out.append(entry.key);
    return out;
}

int SiteRowMap::indexOf(const QString &key) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).key == key)
            return i;
    }
    return -1;
}

bool SiteRowMap::contains(const QString &key) const
{
    return indexOf(key) >= 0;
}

QJsonArray SiteRowMap::rows(const QString &key) const
{
    const int index = indexOf(key);
    return index < 0 ? QJsonArray() : m_entries.at(index).rows;
}

void SiteRowMap::setRows(const QString &key, const QJsonArray &rows)
{
    const int index = indexOf(key);
    if (index < 0)
        m_entries.append(Entry{key, rows});
    else
        m_entries[index].rows = rows;
}

QJsonObject SiteRowMap::row(int entry, int index) const
{
    if (entry < 0 || entry >= m_entries.size())
        return {};
    // Only the entry is checked above: QJsonArray::at gives an undefined value for an index out of
    // range, and toObject turns that into an empty object.
    return m_entries.at(entry).rows.at(index).toObject();
}

void SiteRowMap::setRow(int entry, int index, const QJsonObject &row)
{
    // Here both indexes are checked, because writing through operator[] needs an existing
    // position. A row out of range is dropped, not appended.
    if (entry < 0 || entry >= m_entries.size() || index < 0 || index >= m_entries.at(entry).rows.size())
        return;
    m_entries[entry].rows[index] = row;
}

SiteRowMap SiteRowMap::only(const QList<qint64> &hostIds) const
{
    SiteRowMap out;
    for (const Entry &entry : m_entries) {
        bool ok = false;
        // A key that is not a decimal number matches no server, and its rows are left out.
        const qint64 id = entry.key.toLongLong(&ok);
        if (ok && hostIds.contains(id))
            out.m_entries.append(entry);
    }
    return out;
}

int SiteRowMap::rowCount(const QList<qint64> &hostIds) const
{
    int count = 0;
    for (const Entry &entry : only(hostIds).m_entries)
        count += int(entry.rows.size());
    return count;
}

QString SiteRowMap::toJsonText() const
{
    QString text = QStringLiteral("{");
    for (int i = 0; i < m_entries.size(); ++i) {
        if (i > 0)
            text += u',';
        // The key written by the JSON writer, so that quotes and controls are escaped.
        const QString key = QString::fromUtf8(QJsonDocument(QJsonArray{m_entries.at(i).key}).toJson(QJsonDocument::Compact));
        // The writer gives ["9"] for the key 9; cutting the first and last character leaves "9"
        // with its quotes and escapes.
        text += key.mid(1, key.size() - 2) + u':' +
                QString::fromUtf8(QJsonDocument(m_entries.at(i).rows).toJson(QJsonDocument::Compact));
    }
    return text + u'}';
}

QJsonArray SiteRowMap::mapsOf(const QJsonValue &value)
{
    QJsonArray out;
    if (!value.isArray())
        return out;
    // Items that are not objects are dropped and the rest move up: [1, {...}] becomes one row at
    // index 0. Row indexes thus count the kept rows, not the items of the source.
    for (const QJsonValue &item : value.toArray()) {
        if (item.isObject())
            out.append(item);
    }
    return out;
}

std::optional<SiteRowMap> SiteRowMap::fromJsonText(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    SiteRowMap map;
    for (const QString &key : topLevelKeys(text)) {
        // A key written twice keeps its first place and the reader's (last) value.
        if (!map.contains(key))
            map.m_entries.append(Entry{key, mapsOf(object.value(key))});
    }
    return map;
}

QJsonValue SiteRowMap::toRouteValue() const
{
    QJsonArray out;
    for (const Entry &entry : m_entries)
        out.append(QJsonArray{entry.key, entry.rows});
    return out;
}

SiteRowMap SiteRowMap::fromRouteValue(const QJsonValue &value)
{
    SiteRowMap map;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.setRows(it.key(), mapsOf(it.value()));
        return map;
    }
    // A value that is neither object nor array gives an empty map, and malformed pairs are
    // skipped. For a key that comes twice, setRows keeps the first place and the last rows.
    for (const QJsonValue &item : value.toArray()) {
        const QJsonArray pair = item.toArray();
        if (pair.size() == 2 && pair.at(0).isString())
            map.setRows(pair.at(0).toString(), mapsOf(pair.at(1)));
    }
    return map;
}
