#pragma once

#include <juce_core/juce_core.h>

/** The label lists of the choice parameters. The stored value of a choice is the
    index into its list, so the order of every list is fixed for good; the labels
    are what hosts show in automation lanes. */
namespace vornith::state::choices
{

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
