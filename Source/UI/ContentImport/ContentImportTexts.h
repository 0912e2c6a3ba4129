#pragma once

#include <juce_core/juce_core.h>

namespace vornith::ui::contentimport
{
/** One progress line of an inspection or installation: the stage and "…"
    while the total is unknown; "Checking presets: 3 of 10" for the stages
    that count items; sizes and a whole percent for every other stage. */
juce::String progressLine (const juce::String& stage, juce::int64 done, juce::int64 total);

/** done / total as a whole percent, exact halves going to the even
    neighbour, so 1/8 reads 12 and 3/8 reads 38. */
juce::int64 percentHalfEven (juce::int64 done, juce::int64 total);

/** The full text shown when `action` ("inspect" or "install") failed for
    the named package: the library's sentence (or a plain one when it gave
    none), what the user can check, and what support needs to know. */
juce::String failureMessage (const juce::String& action, const juce::String& error, const juce::String& packageName,
                             const juce::String& contentFolderPath);
} // namespace vornith::ui::contentimport
