#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace vornith::ui::r73
{
/** The arpeggiator mode's button text; indices outside 0..4 show the nearest
    end. */
const juce::String& arpeggiatorModeName (int mode);
/** The tempo-synced rate's button text; indices outside 0..7 show the
    nearest end. */
const juce::String& arpeggiatorRateName (int rateIndex);
/** A free rate in Hz: two decimals below 10 Hz, one from 10 Hz on, then
    " Hz". */
juce::String freeRateText (float hz);

/** The FILTER envelope button's text for envelope bank 0..5, ending in the
    drop-down mark. */
const juce::String& filterEnvelopeButtonText (int bank);
/** The MOD envelope button's text: "MOD 2" for bank 5, else "MOD 1", ending
    in the drop-down mark. */
const juce::String& modulationEnvelopeButtonText (int bank);

/** The LFO shape button's text: "CUSTOM" for an editable shape, else the
    shape's name ("SHAPE" when there is none), ending in the drop-down mark. */
juce::String lfoShapeButtonText (bool editable, const std::string& choiceName);

/** " ▾": what every menu button's text ends in. */
const juce::String& dropDownMark();

/** The One Note header's text for a key. */
juce::String oneNoteHeaderText (const juce::String& key);
/** The mood button's text for a mood. */
juce::String moodButtonText (const juce::String& mood);
} // namespace vornith::ui::r73
