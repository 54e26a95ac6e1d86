/*
 * Writes a selection into a request as three fields, turning each list of ids into a list of
 * request values first.
 */
#include "common/selection_state.h"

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
