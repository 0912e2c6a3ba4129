#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace vornith::state
{
class EditHistory;
class HistoryTarget;

/** Renames macro `index` (0..3) as one undo step: the text is normalised (the
    macro's default name when nothing usable is left) and, when that differs
    from the current name, `synchroniseSamples` runs, the old names are
    recorded and the new one is stored. Inside an open transaction the rename
    joins it. Returns true when the name changed, so the caller can tell the
    host; an index above 3 changes nothing. Message thread only. */
bool renameMacro (EditHistory& history, HistoryTarget& target, std::size_t index, const juce::String& text,
                  const std::function<void()>& synchroniseSamples);
} // namespace vornith::state
