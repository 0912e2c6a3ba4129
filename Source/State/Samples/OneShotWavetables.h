#pragma once

#include "State/Samples/OneShotAsset.h"

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** Attaches the band-limited wavetable built from a wavetable lane's sample. */
class OneShotWavetables
{
public:
    /** True when the asset holds no sample or its wavetable was built; false
        with error set when the sample is stereo or is not 1-256 whole,
        finite, non-silent frames of 2048 samples. */
    static bool prepareWavetable (OneShotAsset& asset, juce::String& error);
};
} // namespace vornith::state
