#pragma once

#include "State/Samples/OneShotHistoryAction.h"

#include <memory>

namespace vornith::state
{
/** Reads the sample sets an undo step holds from before and after its edit. */
struct OneShotHistoryActionInspector
{
    using Action = OneShotState::HistoryAction;

    static const std::shared_ptr<const OneShotBundle>& before (const Action& a) noexcept { return a.before; }
    static const std::shared_ptr<const OneShotBundle>& after (const Action& a) noexcept { return a.after; }
};
} // namespace vornith::state
