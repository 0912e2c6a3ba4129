#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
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

/** True when the framework's XML parser, given this text, would finish
    without nesting elements deeper than `limit` and without reading past the
    end of the text. Its parser recurses once per element level, spins for
    ever on a processing instruction followed by text inside an element, and
    steps over the terminator after a cut "&#x" reference; this walks the text
    exactly as that parser does, without building anything, and refuses all
    three. Text that is not well-formed UTF-8 or that declares a document
    type is refused as well. */
bool xmlReadIsBounded (const juce::String& text, int limit);

/** The one way to parse XML whose bytes came from outside this process
    (preset files, banks): checked by xmlReadIsBounded first, then parsed.
    Null when refused or unparsable; each caller refuses with its own
    sentence. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text, int limit);
} // namespace vornith::state
