#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** Deepest array or object nesting that the state's JSON texts need (shapes
    use four levels); anything deeper is hostile. */
inline constexpr int maximumJsonNesting = 16;

/** True when no array or object in the text is nested deeper than `maximumDepth`
    (brackets inside strings do not count). The framework's JSON parser recurses
    once per level, so texts from projects and preset files are checked with
    this before they are parsed: a text of nothing but "[[[[..." must not be
    able to exhaust the stack of the thread that loads it. */
bool jsonNestingWithin (const juce::String& text, int maximumDepth = maximumJsonNesting) noexcept;
} // namespace vornith::state
