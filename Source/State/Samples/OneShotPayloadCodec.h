#pragma once

#include "State/Samples/OneShotBundle.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace vornith::state
{
/** The JSON text a sample set is saved as: an "audio" table of compressed,
    digested PCM and three "lanes" of sample descriptions. Version 2 holds one
    sample per lane, version 3 round-robin sets; version 1 (audio inline in
    each lane) is still read. */
class OneShotPayloadCodec
{
public:
    static constexpr std::size_t maxOneShotPayloadBytes = 68157440;
    static constexpr std::size_t maxWavetablePayloadBytes = 9437184;

    /** The payload, or the empty text for no set or the empty set. Never
        compresses: the stored PCM of each resource is written as it is. */
    static juce::String encode (const std::shared_ptr<const OneShotBundle>& bundle);

    /** The set the text describes (the shared empty set for the empty text),
        or null with one sentence in error. */
    static std::shared_ptr<const OneShotBundle> decode (const juce::String& text, juce::String& error);

    /** As decode, for wavetable lanes: every lane also gets its wavetable. */
    static std::shared_ptr<const OneShotBundle> decodeWavetables (const juce::String& text, juce::String& error);
};
} // namespace vornith::state
