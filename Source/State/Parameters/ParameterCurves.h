#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vornith::state
{

//==============================================================================
// Value curves of the host parameters. A host knob moves in 0..1; these ranges
// decide where in plain units each position lands.

/** Frequencies from `low` to `high` Hz spread evenly in octaves, so every
    octave of the knob's travel is the same length. Step 0, skew 1. */
juce::NormalisableRange<float> makeLogHzRange (float low, float high);

/** Envelope segment times, 0 to 10 s. The curve puts about a tenth of a second
    at the knob's middle, where short percussive times need the finest control. */
juce::NormalisableRange<float> makeEnvelopeTimeRange();

/** Filter envelope amounts, -100 to 100 in steps of 0.1, linear with the zero
    amount exactly at the knob's middle. */
juce::NormalisableRange<float> makeEnvelopeAmountRange();

/** A linear range whose skew puts `centre` at the knob's middle:
    skew = ln 0.5 / ln ((centre - start) / (end - start)). */
juce::NormalisableRange<float> makeCentredRange (float start, float end, float step, float centre);

/** The skew that puts `centre` at the middle of start..end. */
float skewForCentre (float start, float end, float centre);

//==============================================================================
// The curves one by one, as the ranges above call them with (start, end, value).

float logHzToPlain (float start, float end, float normalised);
float logHzToNormalised (float start, float end, float plain);

float envelopeTimeToPlain (float start, float end, float normalised);
float envelopeTimeToNormalised (float start, float end, float seconds);

float envelopeAmountToPlain (float start, float end, float normalised);
float envelopeAmountToNormalised (float start, float end, float amount);
float envelopeAmountSnap (float start, float end, float amount);

//==============================================================================
// Text forms of the parameters that show more than a plain number.

/** "+25.0%", "-12.5%", and "0.0%" for no amount; cut to `maximumLength`
    characters when it is positive, else to 64. */
juce::String signedPercentText (float value, int maximumLength);

/** Reads "+50%", "50%" or "50" as 50; text that is not a number reads as 0. */
float signedPercentValue (const juce::String& text);

/** "90.0 degrees"; cut like the percent text. */
juce::String degreeText (float value, int maximumLength);

/** Reads "90", "90°" or "90 Degrees" as 90, limited to 0..360. */
float degreeValue (const juce::String& text);

} // namespace vornith::state
