#pragma once

#include "DSP/OneShot/Sample.h"

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** Playback settings as saved state and sample identities carry them: a JSON
    object of "start", "end", "loopStart", "loopEnd", "loopFade", "reverse"
    and "loopMode", in that order. */
class OneShotPlaybackCodec
{
public:
    static juce::var encodePlayback (const dsp::oneshot::PlaybackSettings& settings);

    /** True when the value is an object of exactly those seven properties with
        the right types and the settings are playable. */
    static bool decodePlayback (const juce::var& value, dsp::oneshot::PlaybackSettings& settings);

    /** An integer JSON value (int or int64). */
    static bool isInteger (const juce::var& value) noexcept;

    /** An integer or floating JSON number. */
    static bool isNumber (const juce::var& value) noexcept;
};
} // namespace vornith::state
