#pragma once

// JSON as the generator writes it: every object's keys in sorted order, the
// same indentation and number forms on every run, so two runs give the same
// bytes and the same digests.

#include <juce_core/juce_core.h>

namespace quarmelo::skinart
{
/** `value` as JSON text with every object's keys sorted (byte order). */
juce::String sortedJsonText (const juce::var& value);

/** The UTF-8 bytes of sortedJsonText, ending in a newline. */
juce::MemoryBlock sortedJsonBytes (const juce::var& value);

/** Writes sortedJsonBytes(value) to `file`, making its folder; false when
    the file cannot be written. */
bool writeSortedJson (const juce::File& file, const juce::var& value);
} // namespace quarmelo::skinart
