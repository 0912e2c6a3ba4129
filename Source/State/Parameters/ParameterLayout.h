#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Model/AtomicSinglePolivoksModes.h"

namespace vornith::state
{

/** Builds the 506 host parameters in host order, one flat list without groups.
    The two filter-model parameters keep their value in `modes`, which must
    outlive the parameters. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (vornith::model::AtomicSinglePolivoksModes& modes);

} // namespace vornith::state
