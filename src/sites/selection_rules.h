#pragma once

#include "base/selection_state.h"

// How a list's check boxes read and change a SelectionState.
namespace SelectionRules {

// The select-all box shows ticked while check_all is on and nothing is unticked.
bool isAllTicked(const SelectionState &selection);
// A row's box shows ticked when its id is not unticked and check_all is on, or the id is
// ticked, or some row is unticked.
bool isTicked(const SelectionState &selection, qint64 id);
// Ticking: the id joins check_ids and leaves uncheck_ids; under check_all check_ids stays empty.
void tick(SelectionState &selection, qint64 id);
// Unticking: the id leaves check_ids and, under check_all, joins uncheck_ids.
void untick(SelectionState &selection, qint64 id);
// The select-all box changed (after its refusals): check_all as given, both lists emptied.
void setAll(SelectionState &selection, bool on);

} // namespace SelectionRules
