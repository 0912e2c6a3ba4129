// Root properties whose content belongs to other parts of the instrument: the
// preset selection and the sample payloads. Until their readers are wired in,
// a sound carrying them is refused rather than loaded without them.

#include "State/HostStateValidator.h"

namespace vornith::state
{
bool presetSelectionAcceptable (const juce::var& /*value*/)
{
    return false;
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
