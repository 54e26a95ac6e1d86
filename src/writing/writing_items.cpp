/*
 * Holds the rules for the articles of a writing batch, each a JSON object with a title and
 * keywords. Items come from a data map or from lines of text, and titleLines writes them back as
 * such lines. Once an item is sent, markedQueued puts an id into it; notQueued and withNotQueued
 * then part the open items from the queued ones, so that an edit replaces only the open ones. At
 * the end, publishRange packs the ids of a batch into a span with gaps.
 */
#include "writing/writing_items.h"

#include "base/json_read.h"

#include <QSet>

#include <algorithm>

namespace WritingItems {

QJsonObject item(const QString &title, const QStringList &keywords)
{
    return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("keywords"), QJsonArray::fromStringList(keywords)}};
}

QJsonArray fromData(const QJsonObject &data)
{
    QJsonArray items;
    const QJsonValue list = data.value(QStringLiteral("keyword_list"));
    // Only an array counts as keyword_list. An entry "a,b" gives one item with two keywords; an
    // empty entry is tested first, because splitting it would give one empty keyword.
    for (const QString &entry : JsonRead::textList(list.isArray() ? list : QJsonValue()))
        items.append(item({}, entry.isEmpty() ? QStringList() : entry.split(u',')));
    // The result therefore holds at least one item, even for an empty data map.
    if (items.isEmpty())
        items.append(item({}, JsonRead::textList(data.value(QStringLiteral("keywords")))));
    return items;
}

QStringList keywordsOf(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Blanks and empty parts inside the text stay: "a，b, c" gives "a", "b" and " c".
    trimmed.replace(QStringLiteral("，"), QStringLiteral(","));
    return trimmed.split(u',');
}

bool isEmpty(const QJsonObject &item)
{
    return JsonRead::text(item.value(QStringLiteral("title"))).isEmpty() &&
           JsonRead::textList(item.value(QStringLiteral("keywords"))).isEmpty();
}

namespace {
const QString kQueuedId = QStringLiteral("queued_id");
} // namespace

bool isQueued(const QJsonObject &item)
{
    // The key's presence decides, not its value, so an id of 0 marks an item as queued too.
    return item.contains(kQueuedId);
}

// Works on its own copy, so the caller has to put the returned item back into its list.
QJsonObject markedQueued(QJsonObject item, qint64 id)
{
    item.insert(kQueuedId, id);
    return item;
}

QJsonArray notQueued(const QJsonArray &items)
{
    QJsonArray open;
    for (const QJsonValue &value : items) {
        if (!isQueued(value.toObject()))
            open.append(value);
    }
    return open;
}

// Takes the edited form of what notQueued gave. With A open, B queued and C open, a replacement of
// X alone gives B, X: queued items move to the front.
QJsonArray withNotQueued(const QJsonArray &items, const QJsonArray &replacement)
{
    QJsonArray result;
    for (const QJsonValue &value : items) {
        if (isQueued(value.toObject()))
            result.append(value);
    }
    for (const QJsonValue &value : replacement)
        result.append(value);
    return result;
}

QString titleLines(const QJsonArray &items)
{
    QString text;
    for (const QJsonValue &value : items) {
        const QJsonObject entry = value.toObject();
        const QString title = JsonRead::text(entry.value(QStringLiteral("title")));
        // An item with keywords but no title is left out, so it is lost if the text is read back
        // in place of the items.
        if (title.isEmpty())
            continue;
        text += title;
        const QStringList keywords = JsonRead::textList(entry.value(QStringLiteral("keywords")));
        if (!keywords.isEmpty())
            text += QStringLiteral("｜｜｜") + keywords.join(u',');
        text += u'\n';
    }
    return text;
}

bool hasContent(const QString &text)
{
    return !QString(text).remove(u' ').isEmpty();
}

QJsonArray fromTitleLines(const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    // Lets both spellings of the separator split the same way, but it also turns a single "｜"
    // inside a title into "|".
    lines.replace(QStringLiteral("｜"), QStringLiteral("|"));
    QJsonArray items;
    for (const QString &line : lines.split(u'\n')) {
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QStringLiteral("|||"));
        QStringList keywords;
        // "T|||a，b" gives title T with keywords a and b. "T|||a|||b" has three parts, so it gives
        // title T without keywords.
        if (parts.size() == 2 && !parts.at(1).isEmpty())
            keywords = QString(parts.at(1)).replace(QStringLiteral("，"), QStringLiteral(",")).split(u',');
        items.append(item(parts.at(0), keywords));
    }
    return items;
}

// Ids 9, 3, 5 and 3 give min_id 3, max_id 9 and exclude_ids 4, 6, 7, 8; the duplicate does no
// harm. The loop walks the whole span, so its cost grows with the distance between the ids, not
// with their number.
std::optional<PublishRange> publishRange(QList<qint64> ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    std::sort(ids.begin(), ids.end());
    PublishRange range{.min_id = ids.first(), .max_id = ids.last()};
    const QSet<qint64> noted(ids.cbegin(), ids.cend());
    for (qint64 id = range.min_id; id < range.max_id; ++id) {
        if (!noted.contains(id))
            range.exclude_ids.append(id);
    }
    return range;
}

} // namespace WritingItems
