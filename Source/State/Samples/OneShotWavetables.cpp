/*
 * Builds a one-shot's wavetable from the left channel of its sample, or refuses with a message.
 */
#include "State/Samples/OneShotWavetables.h"

namespace vornith::state
{
bool OneShotWavetables::prepareWavetable (OneShotAsset& asset, juce::String& error)
{
    if (asset.sample == nullptr)
        return true;

    const auto& audio = asset.sample->audio;
    if (audio != nullptr && ! audio->right.empty())
    {
        error = "Wavetables must be mono, with complete 2048-sample frames.";
        return false;
    }

    // A sample without audio ends up like one create() turns down: the previous wavetable is
    // replaced by null and the second message is set.
    asset.wavetable = audio != nullptr ? dsp::CustomWavetable::create (audio->left) : nullptr;
    if (asset.wavetable == nullptr)
    {
        error = juce::String (juce::CharPointer_UTF8 (
            "Use 1\xe2\x80\x93" "256 complete mono frames of 2048 samples containing a finite, non-silent waveform."));
        return false;
    }
    return true;
}
} // namespace vornith::state
