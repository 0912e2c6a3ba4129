// Parts of the host state that belong to the preset selection and the sample
// lanes. The selection travels as the preset manager's own stored form; until
// the sample lanes are wired in, their properties are never written and a
// blob carrying them is refused before anything is applied.

#include "Plugin/PluginProcessor.h"

#include "State/StateIdentifiers.h"

void VornithAudioProcessor::writePresetSelectionProperty (juce::ValueTree& root) const
{
    if (presetSelection.valid)
        root.setProperty (vornith::state::presetSelectionProperty,
                          vornith::state::PresetManager::encodeSessionSelection (presetSelection), nullptr);
}

bool VornithAudioProcessor::decodeStoredPresetSelection (
    const juce::ValueTree& tree, const std::shared_ptr<const vornith::state::OneShotBundle>& oneShots)
{
    // A project without a selection clears the loaded preset when it is applied.
    vornith::state::PresetSessionSelection selection;

    if (tree.hasProperty (vornith::state::presetSelectionProperty)
        && ! vornith::state::PresetManager::decodeSessionSelection (
            tree.getProperty (vornith::state::presetSelectionProperty), selection))
        return false;

    // A project saved before sample identities were content hashes names its
    // one-shots by their older identity; it is still the same sound.
    if (oneShots != nullptr && oneShots->legacyIdentity.isNotEmpty()
        && oneShots->legacyIdentity == selection.oneShotIdentity)
        selection.oneShotIdentity = oneShots->identity;

    storedPresetSelection = std::move (selection);
    return true;
}

void VornithAudioProcessor::applyStoredPresetSelection()
{
    setPresetSelection (storedPresetSelection);
}

VornithAudioProcessor::SampleBundles VornithAudioProcessor::snapshotSamplePayloads() const
{
    return { oneShotState.snapshot(), wavetableState.snapshot() };
}

void VornithAudioProcessor::writeSamplePayloads (juce::ValueTree& root, const SampleBundles& bundles) const
{
    // Empty sets write nothing, so a sound without samples keeps its old form.
    const auto oneShots = vornith::state::OneShotState::encode (bundles[0]);
    const auto wavetables = vornith::state::OneShotState::encode (bundles[1]);
    if (oneShots.isNotEmpty())
        root.setProperty ("oneShotsV1", oneShots, nullptr);
    if (wavetables.isNotEmpty())
        root.setProperty ("customWavetablesV1", wavetables, nullptr);
}

void VornithAudioProcessor::restoreSampleBundles (
    const std::shared_ptr<const vornith::state::OneShotBundle>& oneShots,
    const std::shared_ptr<const vornith::state::OneShotBundle>& wavetables)
{
    // A sound without a payload empties the lanes.
    oneShotState.restore (oneShots != nullptr ? oneShots : vornith::state::OneShotBundle::sharedEmpty());
    wavetableState.restore (wavetables != nullptr ? wavetables : vornith::state::OneShotBundle::sharedEmpty());
}
