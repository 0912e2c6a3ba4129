// Value curves and text forms with their worked numbers.

#include "State/Parameters/ParameterCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace vornith::state;

// Both are handed straight to the curve functions below. The nan cases cannot be compared with the
// input afterwards, because NaN equals nothing, so each test names the plain number that must come
// out instead.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The framework's path: plain = snap (fromNormalised (n)), normalised = toNormalised (snap (v)).
float toPlain (const juce::NormalisableRange<float>& range, float normalised)
{
    // Converting comes before snapping, so a curve result that lies between steps, or just past an
    // end through rounding, still ends on a legal value.
    return range.snapToLegalValue (range.convertFrom0to1 (normalised));
}

float toNormalised (const juce::NormalisableRange<float>& range, float plain)
{
    // Here the snap comes first: 50000 Hz in a 20..20000 range becomes 20000 and then 1.0, so the
    // logarithm never sees an out-of-range frequency.
    return range.convertTo0to1 (range.snapToLegalValue (plain));
}

//==============================================================================
TEST (LogHzRange, SpreadsOctavesEvenly)
{
    const auto range = makeLogHzRange (20.0f, 20000.0f);

    // Equal knob travel multiplies the frequency by an equal factor. The middle is the geometric
    // mean, sqrt(20 * 20000) = 632.46, not the arithmetic mean of 10010.
    EXPECT_NEAR (toPlain (range, 0.5f), 632.46f, 0.01f);
    EXPECT_FLOAT_EQ (toPlain (range, 0.0f), 20.0f);
    EXPECT_FLOAT_EQ (toPlain (range, 1.0f), 20000.0f);
    EXPECT_FLOAT_EQ (toPlain (range, -0.3f), 20.0f);
    // A direct call skips the clamping done by the range object, so the curve function itself has
    // to hold a proportion of -5 to the lower end.
    EXPECT_FLOAT_EQ (logHzToPlain (20.0f, 20000.0f, -5.0f), 20.0f);
    // The range spans a factor of 1000, so a third of the travel is a factor of 10: 20 * 10 = 200.
    // The next line goes the other way: log(100) / log(1000) = 2/3.
    EXPECT_FLOAT_EQ (toPlain (range, 1.0f / 3.0f), 200.0f);
    EXPECT_NEAR (toNormalised (range, 2000.0f), 2.0f / 3.0f, 1.0e-6f);
    EXPECT_EQ (toNormalised (range, 5.0f), 0.0f);
    EXPECT_EQ (toNormalised (range, 50000.0f), 1.0f);
    // The mapping lives entirely in the conversion functions, so the range carries no step and a
    // neutral skew.
    EXPECT_EQ (range.interval, 0.0f);
    EXPECT_EQ (range.skew, 1.0f);

    const auto damp = makeLogHzRange (1000.0f, 12000.0f);
    // sqrt(1000 * 12000) = 3464.10, which shows that the curve follows its end points and is not
    // tied to 20..20000.
    EXPECT_NEAR (toPlain (damp, 0.5f), 3464.10f, 0.01f);
    EXPECT_NEAR (toNormalised (damp, 6000.0f), std::log (6.0) / std::log (12.0), 1.0e-6);
}

TEST (EnvelopeTimeRange, PutsATenthOfASecondAtTheMiddle)
{
    // The expected numbers follow plain = 10 * (10000^n - 1) / 9999. At n = 0.5 that is 10 * 99 /
    // 9999 = 0.0990099 s, and at n = 0.25 it is 10 * 9 / 9999, about 0.009 s.
    const auto range = makeEnvelopeTimeRange();

    EXPECT_EQ (range.start, 0.0f);
    EXPECT_EQ (range.end, 10.0f);
    EXPECT_EQ (range.interval, 0.0f);
    EXPECT_EQ (toPlain (range, 0.0f), 0.0f);
    EXPECT_EQ (toPlain (range, 1.0f), 10.0f) << "the top of the knob is exactly ten seconds";
    EXPECT_NEAR (toPlain (range, 0.5f), 0.0990099f, 1.0e-7f);
    EXPECT_NEAR (toPlain (range, 0.25f), 10.0f * (10.0f - 1.0f) / 9999.0f, 1.0e-7f);
    EXPECT_NEAR (toNormalised (range, 0.0990099f), 0.5f, 1.0e-6f);
    EXPECT_EQ (toNormalised (range, 12.0f), 1.0f);
    EXPECT_EQ (toNormalised (range, -1.0f), 0.0f);

    // Called without the range around them, the functions must do their own guarding: a NaN reads
    // as zero and proportions outside 0..1 stop at the nearer end.
    EXPECT_EQ (envelopeTimeToPlain (0.0f, 10.0f, nan), 0.0f);
    EXPECT_EQ (envelopeTimeToPlain (0.0f, 10.0f, -0.2f), 0.0f);
    EXPECT_EQ (envelopeTimeToPlain (0.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ (envelopeTimeToNormalised (0.0f, 10.0f, nan), 0.0f);
    // An infinite time counts as invalid and gives 0, unlike the finite 12 s above, which the
    // range snaps to 10 s and so to 1.0.
    EXPECT_EQ (envelopeTimeToNormalised (0.0f, 10.0f, inf), 0.0f);

    // The tolerance scales with the time. A fixed one wide enough for 7.5 s would let a 1 ms
    // attack drift by a noticeable share of itself.
    for (const float seconds : { 0.001f, 0.01f, 0.2f, 1.0f, 7.5f })
        EXPECT_NEAR (toPlain (range, toNormalised (range, seconds)), seconds, seconds * 1.0e-5f);
}

TEST (EnvelopeAmountRange, IsLinearWithZeroAtTheMiddleAndTenthSteps)
{
    const auto range = makeEnvelopeAmountRange();

    EXPECT_EQ (range.start, -100.0f);
    EXPECT_EQ (range.end, 100.0f);
    EXPECT_FLOAT_EQ (range.interval, 0.1f);
    // Compared exactly, since a modulation amount at the middle of the knob has to be a true zero
    // and not a tiny remainder. Likewise 0 must give exactly 0.5 on the way back.
    EXPECT_EQ (toPlain (range, 0.5f), 0.0f);
    EXPECT_EQ (toPlain (range, 0.0f), -100.0f);
    EXPECT_EQ (toPlain (range, 1.0f), 100.0f);
    // Linear over 200 units: -100 + 0.25 * 200 = -50, and back from 50 it is 150 / 200 = 0.75.
    EXPECT_FLOAT_EQ (toPlain (range, 0.25f), -50.0f);
    EXPECT_EQ (toNormalised (range, 0.0f), 0.5f);
    EXPECT_EQ (toNormalised (range, -100.0f), 0.0f);
    EXPECT_EQ (toNormalised (range, 250.0f), 1.0f);
    EXPECT_FLOAT_EQ (toNormalised (range, 50.0f), 0.75f);
}

TEST (EnvelopeAmountRange, SnapsToOneDecimalWithASingleZero)
{
    EXPECT_EQ (envelopeAmountSnap (-100.0f, 100.0f, 0.04f), 0.0f);
    // EXPECT_EQ treats -0.0 and +0.0 as equal, so the sign bit needs its own check. A negative
    // zero could otherwise surface as "-0.0" in text.
    EXPECT_FALSE (std::signbit (envelopeAmountSnap (-100.0f, 100.0f, 0.04f)));
    EXPECT_EQ (envelopeAmountSnap (-100.0f, 100.0f, -0.04f), 0.0f);
    EXPECT_FALSE (std::signbit (envelopeAmountSnap (-100.0f, 100.0f, -0.04f))) << "-0.04 must snap to +0.0";
    EXPECT_FLOAT_EQ (envelopeAmountSnap (-100.0f, 100.0f, 33.36f), 33.4f);
    EXPECT_FLOAT_EQ (envelopeAmountSnap (-100.0f, 100.0f, -33.35f), -33.4f) << "halves go away from zero";
    EXPECT_EQ (envelopeAmountSnap (-100.0f, 100.0f, 140.0f), 100.0f);
    EXPECT_EQ (envelopeAmountSnap (-100.0f, 100.0f, -140.0f), -100.0f);
    // NaN falls to zero, the neutral middle, and not to either end of the range. The next line
    // sends it through the range's whole conversion path with the same result.
    EXPECT_EQ (envelopeAmountSnap (-100.0f, 100.0f, nan), 0.0f);
    EXPECT_EQ (toPlain (makeEnvelopeAmountRange(), nan), 0.0f);
}

//==============================================================================
struct SkewCase
{
    // The expected skew is log(0.5) / log((centre - start) / (end - start)). For 20..2000 with
    // centre 375 that is log(0.5) / log(355 / 1980) = 0.4033.
    float start, end, centre, skew;
};

TEST (CentredRange, PutsTheCentreAtTheMiddle)
{
    const SkewCase cases[] {
        { 20.0f, 2000.0f, 375.0f, 0.40328932f },  // delay time
        { 0.2f, 20.0f, 3.0f, 0.3543584f },        // reverb decay
        { 0.05f, 50.0f, 1.0f, 0.17493486f },      // modulation rate
        { 0.02f, 20.0f, 2.0f, 0.29985148f },      // LFO rates
        { 0.1f, 40.0f, 8.0f, 0.42799714f },       // arpeggiator free rate
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.centre);
        const auto range = makeCentredRange (c.start, c.end, 0.0f, c.centre);
        EXPECT_NEAR (skewForCentre (c.start, c.end, c.centre), c.skew, 1.0e-6f);
        EXPECT_NEAR (range.skew, c.skew, 1.0e-6f);
        // This checks the purpose of the skew itself: half travel must land on the centre, within
        // a relative error, since the centres run from 1 to 375.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, c.centre * 1.0e-5f);
        EXPECT_EQ (range.start, c.start);
        EXPECT_EQ (range.end, c.end);
    }

    // The cases above pass a step of 0, so this one shows that a non-zero step reaches the range
    // unchanged.
    EXPECT_FLOAT_EQ (makeCentredRange (20.0f, 2000.0f, 0.1f, 375.0f).interval, 0.1f);
}

//==============================================================================
struct TextCase
{
    float value;
    // Zero or a negative number means no limit. A positive one cuts the finished text to that many
    // characters, unit included, so 25 at length 3 gives "+25".
    int length;
    const char* text;
};

TEST (SignedPercentText, ShowsTheSignAndOneDecimal)
{
    // Values are held to -100..100 before they are written, so 250 shows as +100.0%. Zero carries
    // no sign, and NaN is shown as zero.
    const TextCase cases[] {
        { 0.0f, 0, "0.0%" },
        { 25.0f, 0, "+25.0%" },
        { -12.5f, 0, "-12.5%" },
        { 100.0f, 0, "+100.0%" },
        { -100.0f, 0, "-100.0%" },
        { 250.0f, 0, "+100.0%" },
        { -250.0f, 0, "-100.0%" },
        { 25.0f, 3, "+25" },
        { 25.0f, -1, "+25.0%" },
        { 0.0f, 2, "0." },
        { nan, 0, "0.0%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (signedPercentText (c.value, c.length), c.text);
    }
}

TEST (SignedPercentText, ReadsBackWithOrWithoutSignAndPercent)
{
    EXPECT_EQ (signedPercentValue ("+50%"), 50.0f);
    EXPECT_EQ (signedPercentValue ("50"), 50.0f);
    EXPECT_EQ (signedPercentValue ("-12.5%"), -12.5f);
    // Typed values are limited like shown ones, and text without a number reads as 0 and not as an
    // error.
    EXPECT_EQ (signedPercentValue ("+250%"), 100.0f);
    EXPECT_EQ (signedPercentValue ("-400"), -100.0f);
    EXPECT_EQ (signedPercentValue ("deep"), 0.0f);
    EXPECT_EQ (signedPercentValue (""), 0.0f);
}

TEST (DegreeText, ShowsOneDecimalAndTheUnit)
{
    // Angles are clamped and not wrapped: -30 shows 0 and not 330, and 500 shows 360 and not 140.
    const TextCase cases[] {
        { 90.0f, 0, "90.0 degrees" },
        { 360.0f, 0, "360.0 degrees" },
        { 0.0f, 0, "0.0 degrees" },
        { -30.0f, 0, "0.0 degrees" },
        { 500.0f, 0, "360.0 degrees" },
        { 90.0f, 4, "90.0" },
        { 12.26f, -3, "12.3 degrees" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (degreeText (c.value, c.length), c.text);
    }

    EXPECT_EQ (degreeText (90.0f, 0).length(), 12);
    // A limit longer than the text changes nothing; the result is not padded.
    EXPECT_EQ (degreeText (90.0f, 100), "90.0 degrees");
}

TEST (DegreeText, ReadsBackWithAnyFormOfTheUnit)
{
    // The degree sign is two bytes in UTF-8, so the literal is wrapped in CharPointer_UTF8; a
    // plain char literal is taken by juce::String as ASCII.
    EXPECT_EQ (degreeValue (juce::CharPointer_UTF8 ("90\xc2\xb0")), 90.0f);
    EXPECT_EQ (degreeValue ("90 Degrees"), 90.0f);
    EXPECT_EQ (degreeValue ("90 degrees"), 90.0f);
    EXPECT_EQ (degreeValue ("90 DEG"), 90.0f);
    EXPECT_EQ (degreeValue ("45.5"), 45.5f);
    // 720 stops at 360 and does not wrap to 0, matching the clamping when a value is shown.
    EXPECT_EQ (degreeValue ("720"), 360.0f);
    EXPECT_EQ (degreeValue ("-20"), 0.0f);
    EXPECT_EQ (degreeValue ("north"), 0.0f);
}

} // namespace
