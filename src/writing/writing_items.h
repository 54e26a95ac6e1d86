#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The articles of an AI writing batch: each item (WritingItem) a title (empty for none) and
// its keywords. The rules of the writing dialog's rows and of its title lines.
namespace WritingItems {

QJsonObject item(const QString &title = {}, const QStringList &keywords = {});
// The items a dialog opens with: one per entry of keyword_list (its keywords split at ","),
// else one holding the keywords of the data map.
QJsonArray fromData(const QJsonObject &data);
// A keyword box's text as keywords: trimmed, "，" read as ",", split at ","; an empty text
// gives none.
QStringList keywordsOf(const QString &text);
// Neither a title nor keywords: nothing to write.
bool isEmpty(const QJsonObject &item);

// Whether the item's writing was queued already (under the id the back-end gave it). A queued
// item is neither edited nor sent again.
bool isQueued(const QJsonObject &item);
QJsonObject markedQueued(QJsonObject item, qint64 id);
// The items not queued yet, in order.
QJsonArray notQueued(const QJsonArray &items);
// The queued items in their order, followed by the replacement of every item not queued yet.
QJsonArray withNotQueued(const QJsonArray &items, const QJsonArray &replacement);

// The title lines text of the items that have a title: the title, then "｜｜｜" and the
// keywords joined with "," when it has some, and "\n".
QString titleLines(const QJsonArray &items);
// Whether the lines box holds anything but blanks.
bool hasContent(const QString &text);
// The items of a lines text: line ends read as "\n" and "｜" as "|"; each line that is not
// empty gives an item, its title the part before "|||" and, with exactly two parts, its
// keywords the part after (as a keyword box reads it; an empty part is none).
QJsonArray fromTitleLines(const QString &text);

// What article.publish.start names: the smallest and largest id and every number between them
// (the largest excluded) that is not one of the ids.
struct PublishRange
{
    qint64 min_id = 0;
    qint64 max_id = 0;
    QList<qint64> exclude_ids{};
};
// None for no ids.
std::optional<PublishRange> publishRange(QList<qint64> ids);

} // namespace WritingItems
