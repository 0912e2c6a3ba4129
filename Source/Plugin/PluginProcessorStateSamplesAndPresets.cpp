// Parts of the host state that belong to the preset selection and the sample
// lanes. Until those are wired in, their properties are never written and a
// blob carrying them is refused before anything is applied.

#include "Plugin/PluginProcessor.h"

#include "State/StateIdentifiers.h"

void VornithAudioProcessor::writePresetSelectionProperty (juce::ValueTree& /*root*/) const {}

bool VornithAudioProcessor::decodeStoredPresetSelection (
    const juce::ValueTree& tree, const std::shared_ptr<const vornith::state::OneShotBundle>& /*oneShots*/)
{
    return ! tree.hasProperty (vornith::state::presetSelectionProperty);
}

void VornithAudioProcessor::applyStoredPresetSelection() {}

VornithAudioProcessor::SampleBundles VornithAudioProcessor::snapshotSamplePayloads() const
{
    return {};
}

void VornithAudioProcessor::writeSamplePayloads (juce::ValueTree& /*root*/, const SampleBundles& /*bundles*/) const {}

void VornithAudioProcessor::restoreSampleBundles (
    const std::shared_ptr<const vornith::state::OneShotBundle>& /*oneShots*/,
    const std::shared_ptr<const vornith::state::OneShotBundle>& /*wavetables*/)
{
}
