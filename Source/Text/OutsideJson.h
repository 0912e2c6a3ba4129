#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vornith::text
{
/** Deepest array or object nesting that the state's JSON texts need (shapes
    use four levels); anything deeper is hostile. */
inline constexpr int maximumJsonNesting = 16;

/** What one outside JSON text may hold, far above anything the product
    writes (its objects have a few dozen keys). The framework pools every key
    in one sorted array and looks an object's keys up one by one as each is
    added, so a flood of keys costs time that grows with its square. */
struct OutsideJsonLimits
{
    int keysPerObject = 1024;
    int distinctKeysPerDocument = 4096;
};

/** The shared artwork store's inventory names every file of the built-in
    skins as a key of one object (14,304 for today's three skins), so it is
    read with wider bounds: room for several more skins, while a flood at
    the bound still reads in about a second. */
inline constexpr OutsideJsonLimits artworkInventoryJsonLimits { 65536, 65536 };

/** True when the framework's JSON parser may be given the text: it is
    well-formed UTF-8, no array or object in it is nested deeper than
    `maximumDepth`, no object has more keys than OutsideJsonLimits allow nor
    the text more distinct keys, and no number's whole part is beyond the
    64-bit range the parser builds it in (it would wrap into another number).
    Brackets, colons and digits inside strings do not count, and strings are
    read as the framework's parser reads them: opened by a double or a single
    quote, closed by the same quote, a backslash escaping the next character.
    The parser recurses once per level, so this is also what keeps a text of
    nothing but "[[[[..." from exhausting the stack of the thread that loads
    it. */
bool jsonReadIsBounded (const juce::String& text, int maximumDepth = maximumJsonNesting,
                        OutsideJsonLimits limits = {});

/** The one way to parse JSON whose bytes came from outside this process
    (files, archives, host state). The text is bounded by jsonReadIsBounded
    before the parser sees it. Returns a void var when the text is refused or
    does not parse, so each caller refuses with its own sentence. */
juce::var parseOutsideJson (const juce::String& text, int maximumDepth = maximumJsonNesting,
                            OutsideJsonLimits limits = {});

/** A JSON number that holds a whole value within int's range; nothing for
    text, booleans, fractions, NaN or anything beyond. The framework converts
    a double to an integer with a plain cast, which is undefined for values
    out of range, and an outside file may carry any number at all. */
std::optional<int> wholeJsonInt (const juce::var& value) noexcept;

/** As wholeJsonInt, within the range of a 64-bit integer. */
std::optional<juce::int64> wholeJsonInt64 (const juce::var& value) noexcept;
} // namespace vornith::text
