#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vornith::text
{
/** Deepest array or object nesting that the state's JSON texts need (shapes
    use four levels); anything deeper is hostile. */
inline constexpr int maximumJsonNesting = 16;

/** True when the text is well-formed UTF-8 and no array or object in it is
    nested deeper than `maximumDepth`. Brackets inside strings do not count,
    and strings are read as the framework's parser reads them: opened by a
    double or a single quote, closed by the same quote, a backslash escaping
    the next character. The parser recurses once per level, so this is what
    keeps a text of nothing but "[[[[..." from exhausting the stack of the
    thread that loads it. */
bool jsonNestingWithin (const juce::String& text, int maximumDepth = maximumJsonNesting) noexcept;

/** The one way to parse JSON whose bytes came from outside this process
    (files, archives, host state). The text is bounded by jsonNestingWithin
    before the parser sees it. Returns a void var when the text is refused or
    does not parse, so each caller refuses with its own sentence. */
juce::var parseOutsideJson (const juce::String& text, int maximumDepth = maximumJsonNesting);

/** A JSON number that holds a whole value within int's range; nothing for
    text, booleans, fractions, NaN or anything beyond. The framework converts
    a double to an integer with a plain cast, which is undefined for values
    out of range, and an outside file may carry any number at all. */
std::optional<int> wholeJsonInt (const juce::var& value) noexcept;

/** As wholeJsonInt, within the range of a 64-bit integer. */
std::optional<juce::int64> wholeJsonInt64 (const juce::var& value) noexcept;
} // namespace vornith::text
