#pragma once

#include "State/EditHistory.h"

namespace vornith::state
{
/** Reads an edit history's private steps and open transactions. */
struct EditHistoryInspector
{
    static int transactionDepth (const EditHistory& history) noexcept { return history.depth; }
    static const EditHistory::Steps& undoList (const EditHistory& history) noexcept { return history.undoSteps; }
    static const EditHistory::Steps& redoList (const EditHistory& history) noexcept { return history.redoSteps; }
};
} // namespace vornith::state
