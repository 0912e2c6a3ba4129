#pragma once

#include "State/EditHistory.h"

namespace vornith::state
{
class HistoryTarget;

/** Puts the processor back to one side of a tree step: `redo` false sets the
    before-values, true the after-values. Holds the state lock throughout.

    Every change is checked first, and the step is refused with nothing
    changed when the live sound no longer matches the side being left (a
    parameter moved since by more than max(|recorded|, 1) x 2^-20, other macro
    names or user LFO shapes, another One Note session) or when a target value is unusable. */
bool applyHistoryPatch (HistoryTarget& target, const EditHistory::Step& step, bool redo);
} // namespace vornith::state
