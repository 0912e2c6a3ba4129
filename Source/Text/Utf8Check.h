#pragma once

#include <juce_core/juce_core.h>

namespace vornith::text
{
/** Bytes in the well-formed UTF-8 sequence whose lead byte (0x80 or above)
    is at `p`, or 0 when it is not one: a stray continuation byte, a cut,
    overlong or out-of-range sequence. The framework decodes such bytes
    leniently (a stray 0xA2 reads as a double quote, an overlong pair as any
    bracket, a cut sequence can step over the terminator), so text from
    outside is refused unless every sequence is well formed. */
int wellFormedUtf8SequenceLength (const unsigned char* p) noexcept;

/** True when every byte sequence of the text is well-formed UTF-8. */
bool isWellFormedUtf8 (const juce::String& text) noexcept;
} // namespace vornith::text
