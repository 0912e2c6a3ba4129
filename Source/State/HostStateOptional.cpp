// Root properties whose content belongs to other parts of the instrument: the
// preset selection (checked by the preset manager's own reader) and the sample
// payloads. Until a reader is wired in, a sound carrying its property is
// refused rather than loaded without it.

#include "State/HostStateValidator.h"
#include "State/Presets/PresetManager.h"

namespace vornith::state
{
bool presetSelectionAcceptable (const juce::var& value)
{
    PresetSessionSelection scratch;
    return PresetManager::decodeSessionSelection (value, scratch);
}

bool decodeSamplePayloads (const juce::ValueTree& tree,
                           std::shared_ptr<const OneShotBundle>* oneShots,
                           std::shared_ptr<const OneShotBundle>* wavetables)
{
    if (tree.hasProperty ("oneShotsV1") || tree.hasProperty ("customWavetablesV1"))
        return false;
    if (oneShots != nullptr)
        oneShots->reset();
    if (wavetables != nullptr)
        wavetables->reset();
    return true;
}
} // namespace vornith::state
