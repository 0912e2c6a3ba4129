/*
 * Turns parameter values into short texts and typed texts back into normalised values, by caption.
 * Display converts to the plain value and formats it; parse reads the leading number, undoes the
 * caption's scaling, limits and snaps it, so the two sides must keep matching units. Captions
 * without a rule for typing go through the parameter's own conversion.
 */
#include "UI/Controls/ValueFieldText.h"

#include "UI/Controls/ReadoutText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vornith::ui044
{
namespace
{
bool isEnvelopeTime (const juce::String& caption)
{
    return caption == "A" || caption == "D" || caption == "R";
}

bool isPitchOffset (const juce::String& caption)
{
    return caption == "SEM" || caption == "SEMI" || caption == "FINE";
}

juce::String envelopeTimeText (double seconds)
{
    // 0.005 reads "5.00ms", 0.25 reads "250.0ms" and 1.5 reads "1.50s".
    if (seconds < 1.0)
        return juce::String (1000.0 * seconds, seconds < 0.01 ? 2 : 1) + "ms";
    return juce::String (seconds, 2) + "s";
}

/** The plain value typed text means for a caption with its own rules. */
double typedPlainValue (const juce::String& caption, const juce::String& text)
{
    const auto number = ValueFieldText::leadingNumber (text);
    // Seconds unless the text ends in "ms": "80 ms" gives 0.08, a bare "2" gives 2. The test
    // expects the lower case that parse supplies.
    if (isEnvelopeTime (caption))
        return text.endsWith ("ms") ? number * 0.001 : number;
    if (caption == "S")
        return number * 0.01;
    // The inverse of the factor in display: typing 50 stores 180, which shows as "50.0%".
    if (caption == "START")
        return number * 3.6;
    return number;
}
} // namespace

bool ValueFieldText::hasOwnDisplay (const juce::String& caption)
{
    // The pitch captions are left out: only their display is special, and typed text for them goes
    // to the parameter.
    return isEnvelopeTime (caption) || caption == "S" || caption == "START" || caption == "POSITION";
}

juce::String ValueFieldText::display (const juce::String& caption, const juce::RangedAudioParameter& parameter, float value)
{
    const auto x = (double) parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value));
    if (isEnvelopeTime (caption))
        return envelopeTimeText (x);
    if (caption == "S")
        return juce::String (100.0 * x, 1) + "%";
    if (caption == "START")
        return juce::String (x * 0.2777778, 1) + "%";
    if (caption == "POSITION")
        return juce::String (x, 1) + "%";
    if (isPitchOffset (caption))
        return vornith::ui::withoutTrailingZeros (juce::String (x, 2));
    return parameter.getText (value, 24);
}

double ValueFieldText::leadingNumber (const juce::String& text)
{
    // Only a plain decimal number counts: sign, digits, a point, an exponent.
    // Words such as "inf" or "nan" and hexadecimal forms read as no number.
    const std::string s = text.trimStart().toStdString();
    std::size_t end = 0;
    if (end < s.size() && (s[end] == '+' || s[end] == '-'))
        ++end;
    const auto digitsFrom = [&] (std::size_t at) {
        while (at < s.size() && std::isdigit ((unsigned char) s[at]))
            ++at;
        return at;
    };
    const auto integerEnd = digitsFrom (end);
    auto numberEnd = integerEnd;
    if (numberEnd < s.size() && s[numberEnd] == '.')
        numberEnd = digitsFrom (numberEnd + 1);
    // Neither a bare sign nor a lone point is a number, though ".5" is.
    if (numberEnd - end < 1 || (numberEnd == end + 1 && s[end] == '.'))
        return 0.0;
    if (numberEnd < s.size() && (s[numberEnd] == 'e' || s[numberEnd] == 'E'))
    {
        auto exponent = numberEnd + 1;
        if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-'))
            ++exponent;
        // An exponent counts only when digits follow, so "5e" reads as 5 and "1e3" as 1000.
        if (const auto exponentEnd = digitsFrom (exponent); exponentEnd > exponent)
            numberEnd = exponentEnd;
    }
    // Only the checked prefix is converted, so "0x10" reads as 0; a number too large for a double
    // also gives 0.
    const auto value = std::strtod (s.substr (0, numberEnd).c_str(), nullptr);
    return std::isfinite (value) ? value : 0.0;
}

float ValueFieldText::legalNormalised (const juce::RangedAudioParameter& parameter, double plain)
{
    // The range's own snapping function, or rounding to its interval.
    const auto& range = parameter.getNormalisableRange();
    // Limiting follows snapping because a range's own snapping function may return a value outside
    // the range.
    const auto x = juce::jlimit (range.start, range.end, range.snapToLegalValue ((float) plain));
    return range.convertTo0to1 (x);
}

float ValueFieldText::parse (const juce::String& caption, const juce::RangedAudioParameter& parameter, const juce::String& typed)
{
    const auto text = typed.trim().toLowerCase();
    if (! hasOwnDisplay (caption))
        return juce::jlimit (0.0f, 1.0f, parameter.getValueForText (text));
    const auto& range = parameter.getNormalisableRange();
    // Limited while still a double, since a huge typed number might not fit the float that
    // legalNormalised casts to.
    const auto limited = juce::jlimit ((double) range.start, (double) range.end, typedPlainValue (caption, text));
    return legalNormalised (parameter, limited);
}
} // namespace vornith::ui044
