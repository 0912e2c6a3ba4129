#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** True when elements of the XML text nest no deeper than the limit. The
    framework's XML parser recurses once per level, so a hostile file of
    megabytes of "<a><a><a>" could exhaust a worker thread's stack; such text
    is refused before it reaches the parser. Quoted attribute values,
    comments, processing instructions and CDATA sections are skipped. */
bool xmlNestingWithin (const juce::String& text, int limit);
} // namespace vornith::state
