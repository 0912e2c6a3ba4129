#pragma once

#include "DSP/OneShot/Sample.h"
#include "DSP/Wavetable/CustomWavetable.h"
#include "State/Samples/OneShotAudioResource.h"
#include "State/Samples/OneShotPreview.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vornith::state
{
/** Whatever one lane holds: the sample the voices play (or none), the
    wavetable built from it in a wavetable lane, the interned audio behind it
    and what the editor shows of it. A value type; copies share the pointers. */
struct OneShotAsset
{
    std::shared_ptr<const dsp::CustomWavetable> wavetable;
    std::shared_ptr<const dsp::oneshot::Sample> sample;
    std::shared_ptr<const preview::OneShotPreview> preview;
    std::shared_ptr<const OneShotAudioResource> resource;
    juce::String name;
    juce::String factoryId;
};

/** An asset holding the sample with its interned resource and a preview; an
    empty asset when the sample is unusable (invalid, a value that is not
    finite or beyond +/-64) or its audio cannot be stored. When equal audio is
    already interned, the sample is re-pointed at it so the duplicate floats
    are released. */
OneShotAsset makeAsset (std::shared_ptr<const dsp::oneshot::Sample> sample, const juce::String& name);

/** A new preview of the asset, with a new revision. */
std::shared_ptr<const preview::OneShotPreview> makePreview (const OneShotAsset& asset);

/** At most 256 characters, no CR or LF; empty is valid. */
bool validFactoryId (const juce::String& factoryId);

/** 1 to 160 characters, no CR or LF. */
bool validAssetName (const juce::String& name);
} // namespace vornith::state
