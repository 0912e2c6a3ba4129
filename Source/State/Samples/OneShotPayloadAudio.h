#pragma once

#include "State/Samples/OneShotAudioResource.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace vornith::state
{
/** Reads one stored piece of audio ({"frames", "channels", "sha256", "pcm"})
    back into an interned resource, within bounded sizes and with its digest
    checked. */
class OneShotPayloadAudio
{
public:
    /** Longest "pcm" text: the Base64 of the largest compressed block. */
    static constexpr int maxPcmCharacters = 22457004;

    /** Null with one sentence in error when the entry is malformed, too large,
        damaged or holds values that are not finite or beyond +/-64. Audio
        already interned with the same stored bytes is returned as it is. */
    static std::shared_ptr<const OneShotAudioResource> decodeResource (const juce::var& entry, juce::String& error);

    /** Decodes standard Base64 into bytes; false when the text is not
        strictly standard Base64. */
    static bool decodeBase64 (const juce::String& text, juce::MemoryBlock& bytes);

    /** Standard Base64 with "=" padding only at the end and no line breaks. */
    static bool strictBase64 (const juce::String& text);
};
} // namespace vornith::state
