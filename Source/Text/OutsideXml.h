#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vornith::text
{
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
} // namespace vornith::text
