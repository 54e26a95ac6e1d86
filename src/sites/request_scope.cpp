/*
 * Writes the website filter and selection into a back-end request, with tap either included or
 * left for the caller to place.
 */
#include "sites/request_scope.h"

namespace RequestScope {

RequestValue optionalId(const std::optional<qint64> &id)
{
    return id ? RequestValue(*id) : RequestValue();
}

void appendFilter(Request &request, const WebsiteFilter &filter, Tap tap)
{
    if (tap == Tap::Sent) {
        filter.appendTo(request);
        return;
    }
    // Ids go through optionalId(), so a missing one is sent as an empty field, not dropped.
    request.set("gid", optionalId(filter.gid));
    request.set("host_id", optionalId(filter.host_id));
    request.set("keywords", RequestValue::textList(filter.keywords()));
}

void append(Request &request, const WebsiteFilter &filter, const SelectionState &selection)
{
    appendFilter(request, filter);
    selection.appendTo(request);
}

} // namespace RequestScope
