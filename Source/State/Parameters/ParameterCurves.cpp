/*
 * Converts between a knob's 0..1 position and plain units, and between plain values and their
 * text. The make functions join a pair of conversions into a JUCE range, and the two halves of a
 * pair must stay inverses of each other, or a value would shift on its way through the host and
 * back. Limits for envelopes and degrees come from the shared parameter table.
 */
#include "State/Parameters/ParameterCurves.h"

#include "Parameters/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace vornith::state
{

namespace
{
    constexpr float longestEnvelopeSeconds = parameters::envelopeSeconds.maximum;
    constexpr double envelopeCurveBase = 10000.0;
    // Must be changed together with the base above, or the two envelope time conversions stop
    // being inverses.
    constexpr double lnEnvelopeCurveBase = 9.21034049987793; // ln 10000

    constexpr float envelopeAmountLimit = parameters::envelopeAmountPercent.maximum;
    constexpr float highestDegree = parameters::phaseDegrees.maximum;
    constexpr int longestText = 64;

    // A length of zero or less means no limit was given, so 64 applies. With a length of 4,
    // "+25.0%" becomes "+25.".
    juce::String cutToLength (const juce::String& text, int maximumLength)
    {
        return text.substring (0, maximumLength > 0 ? maximumLength : longestText);
    }
} // namespace

//==============================================================================
float logHzToPlain (float start, float end, float normalised)
{
    // The finite test is needed because std::clamp lets NaN through.
    const auto n = std::isfinite (normalised) ? std::clamp (normalised, 0.0f, 1.0f) : 0.0f;
    // Equal knob steps multiply the frequency by equal factors: from 20 to 20000 Hz, position 0.5
    // gives 20 * sqrt (1000), about 632 Hz. `start` must be above zero.
    const auto hz = static_cast<double> (start) * std::pow (static_cast<double> (end) / start, static_cast<double> (n));
    // Rounding to float could land just outside the range, so the result is clamped again.
    return std::clamp (static_cast<float> (hz), start, end);
}

float logHzToNormalised (float start, float end, float plain)
{
    const auto hz = std::isfinite (plain) ? std::clamp (plain, start, end) : start;
    // Needs `end` to differ from `start`, since the divisor is otherwise ln 1, which is zero.
    const auto n = std::log (static_cast<double> (hz) / start) / std::log (static_cast<double> (end) / start);
    return std::clamp (static_cast<float> (n), 0.0f, 1.0f);
}

juce::NormalisableRange<float> makeLogHzRange (float low, float high)
{
    return { low, high, logHzToPlain, logHzToNormalised };
}

//==============================================================================
float envelopeTimeToPlain (float, float, float normalised)
{
    if (! std::isfinite (normalised) || normalised < 0.0f)
        return 0.0f;

    const auto n = static_cast<double> (std::min (normalised, 1.0f));
    // Subtracting 1 makes position 0 give exactly 0 s. At 0.5 the power is 100, so with a maximum
    // of 10 s the result is 10 * 99 / 9999, about 0.099 s.
    return static_cast<float> (longestEnvelopeSeconds * (std::pow (envelopeCurveBase, n) - 1.0) / (envelopeCurveBase - 1.0));
}

float envelopeTimeToNormalised (float, float, float seconds)
{
    if (! std::isfinite (seconds) || seconds < 0.0f)
        return 0.0f;

    const auto t = static_cast<double> (std::min (seconds, longestEnvelopeSeconds));
    // Solves the curve above for the position: 0.099 s gives ln 100 / ln 10000, which is 0.5.
    return static_cast<float> (std::log (1.0 + t * (envelopeCurveBase - 1.0) / longestEnvelopeSeconds) / lnEnvelopeCurveBase);
}

juce::NormalisableRange<float> makeEnvelopeTimeRange()
{
    return { 0.0f, longestEnvelopeSeconds, envelopeTimeToPlain, envelopeTimeToNormalised };
}

//==============================================================================
float envelopeAmountToPlain (float start, float end, float normalised)
{
    // The ends and the middle are returned directly, so they carry no rounding error.
    if (normalised <= 0.0f)
        return start;
    if (normalised >= 1.0f)
        return end;
    if (normalised == 0.5f)
        return 0.0f;

    // A value that is not a number falls through here and is caught by the snap.
    return (normalised - 0.5f) * 200.0f;
}

float envelopeAmountToNormalised (float start, float end, float amount)
{
    if (! std::isfinite (amount))
        return 0.5f;

    const auto v = std::clamp (amount, start, end);

    if (v <= start)
        return 0.0f;
    if (v >= end)
        return 1.0f;
    if (v == 0.0f)
        return 0.5f;

    // The factor 200 is the full width of -100..100 and does not follow `start` and `end`. An
    // amount of 25 gives 0.625, which converts back to 25.
    return v / 200.0f + 0.5f;
}

float envelopeAmountSnap (float start, float end, float amount)
{
    // Garbage in must not become a full-depth sweep: it becomes no amount.
    if (! std::isfinite (amount))
        return 0.0f;

    // Rounds to tenths: 12.34 becomes 123.4, then 123, then 12.3.
    const auto rounded = std::round (std::clamp (amount, start, end) * 10.0f) / 10.0f;

    if (rounded == 0.0f)
        return 0.0f; // also turns -0.0 into +0.0, so "no amount" has one stored form

    // Rounding may step past a limit that is not itself a multiple of 0.1.
    return std::clamp (rounded, start, end);
}

juce::NormalisableRange<float> makeEnvelopeAmountRange()
{
    juce::NormalisableRange<float> range { -envelopeAmountLimit, envelopeAmountLimit,
                                           envelopeAmountToPlain, envelopeAmountToNormalised, envelopeAmountSnap };
    // The constructor that takes functions leaves the interval at 0. Snapping is done by
    // envelopeAmountSnap; the interval tells users of the range how large a step is.
    range.interval = 0.1f;
    return range;
}

//==============================================================================
float skewForCentre (float start, float end, float centre)
{
    // JUCE raises the relative position to the power of the skew, so this solves p^skew = 0.5. For
    // 0..8 with centre 2, p is 0.25 and the skew 0.5. The centre must lie strictly inside the
    // range.
    return static_cast<float> (std::log (0.5) / std::log ((static_cast<double> (centre) - start) / (static_cast<double> (end) - start)));
}

juce::NormalisableRange<float> makeCentredRange (float start, float end, float step, float centre)
{
    return { start, end, step, skewForCentre (start, end, centre) };
}

//==============================================================================
juce::String signedPercentText (float value, int maximumLength)
{
    const auto v = std::isfinite (value) ? std::clamp (value, -envelopeAmountLimit, envelopeAmountLimit) : 0.0f;

    if (v == 0.0f)
        return cutToLength ("0.0%", maximumLength);

    // A negative number brings its own minus sign.
    const juce::String sign { v > 0.0f ? "+" : "" };
    return cutToLength (sign + juce::String (v, 1) + "%", maximumLength);
}

float signedPercentValue (const juce::String& text)
{
    // The minus sign is kept, so "-12.5%" reads as -12.5, while "150%" is limited to 100 below.
    const auto amount = text.removeCharacters ("%+").getFloatValue();
    return std::isfinite (amount) ? std::clamp (amount, -envelopeAmountLimit, envelopeAmountLimit) : 0.0f;
}

juce::String degreeText (float value, int maximumLength)
{
    const auto v = std::isfinite (value) ? std::clamp (value, 0.0f, highestDegree) : 0.0f;
    return cutToLength (juce::String (v, 1) + " degrees", maximumLength);
}

float degreeValue (const juce::String& text)
{
    // Blank, the letters of "degrees" in either case, and the degree sign.
    static const juce::String unitCharacters { juce::CharPointer_UTF8 (" degreeDEGREEsS\xc2\xb0") };

    // "45.5 degrees" is reduced to "45.5" before it is read; "400" reads as 400 and is then
    // limited to 360.
    const auto degrees = text.removeCharacters (unitCharacters).getFloatValue();
    return std::isfinite (degrees) ? std::clamp (degrees, 0.0f, highestDegree) : 0.0f;
}

} // namespace vornith::state
