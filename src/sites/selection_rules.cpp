/*
 * Reads and changes a selection that is kept as check_all plus two exception lists. Without
 * check_all, check_ids names the ticked rows; with it, uncheck_ids names the rows left out.
 * Unticking 7 under check_all gives uncheck_ids [7], and ticking it again empties the list.
 */
#include "sites/selection_rules.h"

namespace SelectionRules {

bool isAllTicked(const SelectionState &selection)
{
    return selection.check_all && selection.uncheck_ids.isEmpty();
}

bool isTicked(const SelectionState &selection, qint64 id)
{
    // Comes first so that an unticked id wins over check_all.
    if (selection.uncheck_ids.contains(id))
        return false;
    return selection.check_all || selection.check_ids.contains(id) || !selection.uncheck_ids.isEmpty();
}

void tick(SelectionState &selection, qint64 id)
{
    if (!selection.check_ids.contains(id))
        selection.check_ids.append(id);
    selection.uncheck_ids.removeAll(id);
    // Under check_all every row not in uncheck_ids counts as ticked, so the id just appended is
    // not needed.
    if (selection.check_all)
        selection.check_ids.clear();
}

void untick(SelectionState &selection, qint64 id)
{
    selection.check_ids.removeAll(id);
    if (selection.check_all && !selection.uncheck_ids.contains(id))
        selection.uncheck_ids.append(id);
}

void setAll(SelectionState &selection, bool on)
{
    selection.check_all = on;
    selection.check_ids.clear();
    selection.uncheck_ids.clear();
}

} // namespace SelectionRules
