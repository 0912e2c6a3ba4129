// Root properties whose content belongs to other parts of the instrument: the
// preset selection (checked by the preset manager's own reader) and the sample
// payloads. Until a reader is wired in, a sound carrying its property is
// refused rather than loaded without it.

#include "State/HostStateValidator.h"
#include "State/Samples/OneShotState.h"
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
    // A missing payload is empty text, which is the empty set. The decoders'
    // messages are not shown here: the whole sound is refused instead.
    try
    {
        juce::String error;
        auto decodedShots = OneShotState::decode (tree.getProperty ("oneShotsV1").toString(), error);
        auto decodedTables = OneShotState::decodeWavetables (tree.getProperty ("customWavetablesV1").toString(), error);
        if (decodedShots == nullptr || decodedTables == nullptr)
            return false;
        if (oneShots != nullptr)
            *oneShots = std::move (decodedShots);
        if (wavetables != nullptr)
            *wavetables = std::move (decodedTables);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace vornith::state
