/*
 * Edits, queries and serialises a selection made of one flag and two id lists. Starting from an
 * empty selection, tick(), untick() and selectAll() keep check_ids empty while check_all is on and
 * uncheck_ids empty while it is off. fromJson() takes the lists as they come, so it restores that
 * rule only from a map that kept it.
 */
#include "base/selection_state.h"

#include "base/json_read.h"

#include <QJsonArray>

namespace {
QJsonArray idArray(const QList<qint64> &ids)
{
    QJsonArray array;
    for (qint64 id : ids)
        array.append(id);
    return array;
}

QList<qint64> idsOf(const QJsonValue &value)
{
    QList<qint64> ids;
    // An entry that does not read as an integer is dropped; the others keep their order, and
    // duplicates stay.
    for (const QJsonValue &item : JsonRead::array(value)) {
        if (const auto id = JsonRead::integer(item))
            ids.append(*id);
    }
    return ids;
}
} // namespace

void SelectionState::tick(qint64 id)
{
    if (!check_ids.contains(id))
        check_ids.append(id);
    uncheck_ids.removeAll(id);
    // With check_all on and uncheck_ids {7}, tick(7) leaves both lists empty, so showsAllTicked()
    // is true again.
    if (check_all)
        check_ids.clear();
}

void SelectionState::untick(qint64 id)
{
    check_ids.removeAll(id);
    // Without check_all there is nothing to make an exception from, so leaving check_ids is
    // enough.
    if (check_all && !uncheck_ids.contains(id))
        uncheck_ids.append(id);
}

void SelectionState::setTicked(qint64 id, bool ticked)
{
    if (ticked)
        tick(id);
    else
        untick(id);
}

void SelectionState::selectAll(bool on)
{
    check_all = on;
    check_ids.clear();
    uncheck_ids.clear();
}

bool SelectionState::showsTicked(qint64 id, DisplayRule rule) const
{
    // The last term matters only for a state the operations do not produce: with check_all off and
    // uncheck_ids {5}, row 8 shows ticked here but not under Servers.
    if (rule == DisplayRule::Websites)
        return !uncheck_ids.contains(id) && (check_all || check_ids.contains(id) || !uncheck_ids.isEmpty());
    return check_ids.contains(id) || (check_all && !uncheck_ids.contains(id));
}

bool SelectionState::includes(qint64 id) const
{
    return !uncheck_ids.contains(id) && (check_ids.isEmpty() || check_ids.contains(id));
}

RequestValue SelectionState::idList(const QList<qint64> &ids)
{
    std::vector<RequestValue> items;
    items.reserve(ids.size());
    for (qint64 id : ids)
        items.emplace_back(id);
    return RequestValue(std::move(items));
}

void SelectionState::appendTo(Request &request) const
{
    request.set("check_all", check_all);
    request.set("check_ids", idList(check_ids));
    request.set("uncheck_ids", idList(uncheck_ids));
}

QJsonObject SelectionState::toJson() const
{
    return QJsonObject{{QStringLiteral("check_all"), check_all},
                       {QStringLiteral("check_ids"), idArray(check_ids)},
                       {QStringLiteral("uncheck_ids"), idArray(uncheck_ids)}};
}

SelectionState SelectionState::fromJson(const QJsonObject &map)
{
    return SelectionState{
        .check_all = JsonRead::boolean(map.value(QStringLiteral("check_all")), false),
        .check_ids = idsOf(map.value(QStringLiteral("check_ids"))),
        .uncheck_ids = idsOf(map.value(QStringLiteral("uncheck_ids"))),
    };
}

bool SelectionState::forget(const QSet<qint64> &ids)
{
    const auto gone = [&ids](qint64 id) { return ids.contains(id); };
    // removeIf() can only shrink the lists, so comparing the summed sizes is enough to detect a
    // change.
    const qsizetype before = check_ids.size() + uncheck_ids.size();
    check_ids.removeIf(gone);
    uncheck_ids.removeIf(gone);
    return check_ids.size() + uncheck_ids.size() != before;
}
