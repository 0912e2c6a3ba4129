#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace vornith::ui044
{
/** How the compact value field shows and reads a value, chosen by its
    caption: envelope times ("A", "D", "R"), sustain ("S"), LFO start phase
    ("START"), positions ("POSITION"), pitch offsets ("SEM", "SEMI", "FINE");
    any other caption uses the parameter's own texts. */
struct ValueFieldText
{
    /** The value text of `parameter` at normalised `value` for `caption`. */
    static juce::String display (const juce::String& caption, const juce::RangedAudioParameter& parameter, float value);

    /** Whether `caption` has a display rule of its own (the editor then
        starts from the displayed text rather than the parameter's). */
    static bool hasOwnDisplay (const juce::String& caption);

    /** The normalised value typed text means for `caption`: trimmed and in
        lower case; for the captions with their own rules the leading number
        (0 when there is none) in the caption's unit, limited to the range and
        snapped to a legal value; otherwise what the parameter makes of it. */
    static float parse (const juce::String& caption, const juce::RangedAudioParameter& parameter, const juce::String& typed);

    /** The leading decimal number of `text` ("80 ms" gives 80); 0 when the
        text does not start with one. */
    static double leadingNumber (const juce::String& text);

    /** The normalised value of the legal plain value nearest to `plain`:
        snapped by the range's own function, or to its interval, then kept
        within the range. */
    static float legalNormalised (const juce::RangedAudioParameter& parameter, double plain);
};
} // namespace vornith::ui044
