#pragma once

#include "Parameters/ChoiceLabels.h"

#include <juce_core/juce_core.h>

/** The label lists of the choice parameters as JUCE's string arrays, for the
    host parameters and the code that looks a label up. The lists themselves, and
    why their order never changes, are in Parameters/ChoiceLabels.h. */
namespace vornith::state::choices
{

juce::StringArray labelsOf (parameters::labels::List list);

juce::StringArray waveform();
juce::StringArray lfoShape();
juce::StringArray fluxShape();
juce::StringArray tempoDivision();
juce::StringArray delayDivision();
juce::StringArray reverbMode();
juce::StringArray modulationSource();
juce::StringArray modulationDestination();
juce::StringArray wavetable();
juce::StringArray utilityFilterMode();
juce::StringArray envelopeSource();
juce::StringArray filter2EnvelopeSource();
juce::StringArray pitchSnap();
juce::StringArray oscillatorMode();

// Layers that extend a base destination (or source) beyond its 61 (15) labels;
// index 0 leaves the layer unused.
juce::StringArray wavetablePositionLayer();
juce::StringArray filter3Layer();
juce::StringArray semitoneLayer();
juce::StringArray modulatorLayer();
juce::StringArray sourceLayer();

// Two-label lists.
juce::StringArray delaySync();
juce::StringArray freeSync();
juce::StringArray voiceMode();
juce::StringArray saturationType();
juce::StringArray modulationType();
juce::StringArray fluxRange();
juce::StringArray fluxStereo();
juce::StringArray matrixMode();
juce::StringArray glideMode();
juce::StringArray oscillatorFilter();
juce::StringArray phaseMode();

} // namespace vornith::state::choices
