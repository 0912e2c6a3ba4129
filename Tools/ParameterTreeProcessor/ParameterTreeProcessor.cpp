/*
 * Builds the parameter tree from a layout factory, by default the instrument's own. The factory
 * receives modes, which is declared before tree and so already exists when the layout is made.
 */
#include "ParameterTreeProcessor.h"

#include "State/Parameters/ParameterLayout.h"
#include "State/StateIdentifiers.h"

namespace quarmelo::tools
{
ParameterTreeProcessor::ParameterTreeProcessor()
    : ParameterTreeProcessor (&vornith::state::createParameterLayout)
{
}

ParameterTreeProcessor::ParameterTreeProcessor (const LayoutFactory& makeLayout)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      tree (*this, nullptr, vornith::state::rootType, makeLayout (modes))
{
}

juce::RangedAudioParameter& ParameterTreeProcessor::parameter (int index) const
{
    // The index must be a valid one and belong to a ranged parameter.
    return *dynamic_cast<juce::RangedAudioParameter*> (getParameters()[index]);
}
} // namespace quarmelo::tools
