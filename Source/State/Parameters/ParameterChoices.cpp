/*
 * Converts the shared label lists into JUCE string arrays, with one small function for each list.
 * They all go through the same conversion, which keeps the order, so a label's position in its
 * list is also the index of the choice.
 */
#include "State/Parameters/ParameterChoices.h"

namespace vornith::state::choices
{

// Builds a new array on every call and caches nothing, so code that needs the labels repeatedly
// should keep the result.
juce::StringArray labelsOf (parameters::labels::List list)
{
    juce::StringArray labels;
    labels.ensureStorageAllocated (static_cast<int> (list.size()));

    // The byte length is given explicitly, so a label needs no terminating null, and characters
    // outside ASCII are decoded as UTF-8.
    for (const auto label : list)
        labels.add (juce::String::fromUTF8 (label.data(), static_cast<int> (label.size())));

    return labels;
}

// These functions share one signature without arguments, so that a parameter rule can store a
// pointer to one and call it when the row is built.
juce::StringArray waveform()                { return labelsOf (parameters::labels::waveform); }
juce::StringArray lfoShape()                { return labelsOf (parameters::labels::lfoShape); }
juce::StringArray fluxShape()               { return labelsOf (parameters::labels::fluxShape); }
juce::StringArray tempoDivision()           { return labelsOf (parameters::labels::tempoDivision); }
juce::StringArray delayDivision()           { return labelsOf (parameters::labels::delayDivision); }
juce::StringArray reverbMode()              { return labelsOf (parameters::labels::reverbMode); }
juce::StringArray modulationSource()        { return labelsOf (parameters::labels::modulationSource); }
juce::StringArray modulationDestination()   { return labelsOf (parameters::labels::modulationDestination); }
juce::StringArray wavetable()               { return labelsOf (parameters::labels::wavetable); }
juce::StringArray utilityFilterMode()       { return labelsOf (parameters::labels::utilityFilterMode); }
juce::StringArray envelopeSource()          { return labelsOf (parameters::labels::envelopeSource); }
// The host default for "filter2.env.source" is index 3, so this list needs at least four labels.
juce::StringArray filter2EnvelopeSource()   { return labelsOf (parameters::labels::filter2EnvelopeSource); }
juce::StringArray pitchSnap()               { return labelsOf (parameters::labels::pitchSnap); }
// The generated rows use these labels for any id ending in ".mode" that no earlier rule names
// exactly. A new mode parameter with other labels needs its own exact rule.
juce::StringArray oscillatorMode()          { return labelsOf (parameters::labels::oscillatorMode); }
// For this and the next four lists index 0 must stay the unused entry, since it leaves the base
// destination or source in charge.
juce::StringArray wavetablePositionLayer()  { return labelsOf (parameters::labels::wavetablePositionLayer); }
juce::StringArray filter3Layer()            { return labelsOf (parameters::labels::filter3Layer); }
juce::StringArray semitoneLayer()           { return labelsOf (parameters::labels::semitoneLayer); }
juce::StringArray modulatorLayer()          { return labelsOf (parameters::labels::modulatorLayer); }
juce::StringArray sourceLayer()             { return labelsOf (parameters::labels::sourceLayer); }
juce::StringArray delaySync()               { return labelsOf (parameters::labels::delaySync); }
juce::StringArray freeSync()                { return labelsOf (parameters::labels::freeSync); }
juce::StringArray voiceMode()               { return labelsOf (parameters::labels::voiceMode); }
juce::StringArray saturationType()          { return labelsOf (parameters::labels::saturationType); }
juce::StringArray modulationType()          { return labelsOf (parameters::labels::modulationType); }
juce::StringArray fluxRange()               { return labelsOf (parameters::labels::fluxRange); }
juce::StringArray fluxStereo()              { return labelsOf (parameters::labels::fluxStereo); }
juce::StringArray matrixMode()              { return labelsOf (parameters::labels::matrixMode); }
juce::StringArray glideMode()               { return labelsOf (parameters::labels::glideMode); }
juce::StringArray oscillatorFilter()        { return labelsOf (parameters::labels::oscillatorFilter); }
juce::StringArray phaseMode()               { return labelsOf (parameters::labels::phaseMode); }

} // namespace vornith::state::choices
