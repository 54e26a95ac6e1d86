#pragma once

#include "base/request.h"
#include "base/selection_state.h"
#include "base/website_filter.h"

#include <optional>

// How this folder's requests send the websites filter and selection.
namespace RequestScope {

enum class Tap { Sent, Left };

// An id, or an empty field when there is none.
RequestValue optionalId(const std::optional<qint64> &id);
// tap (unless left out), gid, host_id and keywords.
void appendFilter(Request &request, const WebsiteFilter &filter, Tap tap = Tap::Sent);
// tap, gid, host_id, keywords, check_all, check_ids and uncheck_ids: what a batch action sends.
void append(Request &request, const WebsiteFilter &filter, const SelectionState &selection);

} // namespace RequestScope
