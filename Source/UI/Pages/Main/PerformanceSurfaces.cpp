/*
 * Holds the dice's easing curve and the drawing of a ribbed wheel face, as free functions that
 * keep no state between calls. A wheel is painted in layers: drum, ridges, edge shading, position
 * mark. The order matters, since the shading must dim the ridges near the edges but leave the mark
 * at its own brightness.
 */
#include "UI/Pages/Main/PerformanceSurfaces.h"

#include <cmath>

namespace vornith::ui::r73
{
namespace
{
constexpr float ridgeSpacing = 0.28559935f;
constexpr float ridgeTravel = 2.4f;
constexpr int firstRidge = -6;
constexpr int lastRidge = 15;

const juce::Colour faceLeft { 0xFF080909 };
const juce::Colour faceRight { 0xFF060707 };
const juce::Colour ridgeShadow { 0xFF070808 };
const juce::Colour ridgeLight { 0xFFB7B9B7 };
const juce::Colour markColour { 0xFFE6E1D3 };

float wheelPosition (float value) noexcept
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.5f;
}

juce::Rectangle<float> faceOf (juce::Rectangle<float> bounds) noexcept
{
    return { bounds.getX() + 4.0f, bounds.getY() + 8.0f, std::max (bounds.getWidth() - 8.0f, 0.0f),
             std::max (bounds.getHeight() - 16.0f, 0.0f) };
}

void fillDrum (juce::Graphics& g, juce::Rectangle<float> face)
{
    juce::ColourGradient drum (faceLeft, face.getX(), 0.0f, faceRight, face.getRight(), 0.0f, false);
    drum.addColour (0.24, juce::Colour (0xFF252727));
    drum.addColour (0.52, juce::Colour (0xFF343636));
    drum.addColour (0.78, juce::Colour (0xFF191B1B));
    g.setGradientFill (drum);
    g.fillRect (face);
}

/** The ridges are slices of a drum seen from the front: they crowd and fade
    towards the top and bottom edges, and roll by the wheel's value. */
void drawRidges (juce::Graphics& g, juce::Rectangle<float> face, float position, bool enabled)
{
    const auto half = face.getHeight() / 2.0f;
    const auto centreY = face.getY() + half;
    const auto alphaScale = enabled ? 1.0f : 0.55f;
    // The phase runs from 0 at position 0 to -2.4 radians at position 1. Ridges -5..5 face the
    // viewer at the first end and 3..13 at the last, so the range firstRidge..lastRidge covers the
    // whole travel; a longer travel needs more ridges.
    const auto phase = -ridgeTravel * position;

    for (int i = firstRidge; i <= lastRidge; ++i)
    {
        const auto angle = phase + (float) i * ridgeSpacing;
        // From a quarter turn on, a ridge lies on the far side of the drum.
        if (std::abs (angle) >= juce::MathConstants<float>::halfPi)
            continue;

        const auto c = std::cos (angle);
        const auto thickness = std::max (2.7f * c, 0.45f);
        // The sine projects the drum onto the flat face. With a half height of 50, ridges at
        // angles 0 and 0.286 lie about 14 apart, while the fourth and fifth from the centre are
        // only about 4 apart.
        const auto top = centreY + std::sin (angle) * half - 0.55f * thickness;
        g.setColour (ridgeShadow);
        g.fillRect (face.getX(), top, face.getWidth(), thickness);

        // Every third ridge is a little brighter. The choice hangs on the ridge's index, not its
        // place, so the bright ones travel with the roll and make it visible.
        const auto sheen = (i % 3 == 0) ? 0.31f : 0.25f;
        g.setColour (ridgeLight.withAlpha (c * sheen * alphaScale));
        g.fillRect (face.getX() + 1.0f, top, face.getWidth() - 2.0f, std::max (c, 0.5f));
    }
}

void shadeEdges (juce::Graphics& g, juce::Rectangle<float> face)
{
    const auto black = juce::Colours::black;

    juce::ColourGradient vertical (black.withAlpha (0.75f), 0.0f, face.getY(), black.withAlpha (0.75f), 0.0f,
                                   face.getBottom(), false);
    // Between 28 % and 70 % of the height this gradient adds no shade.
    vertical.addColour (0.28, juce::Colours::transparentBlack);
    vertical.addColour (0.70, juce::Colours::transparentBlack);
    g.setGradientFill (vertical);
    g.fillRect (face);

    juce::ColourGradient horizontal (black.withAlpha (0.62f), face.getX(), 0.0f, black.withAlpha (0.72f),
                                     face.getRight(), 0.0f, false);
    horizontal.addColour (0.16, juce::Colours::transparentBlack);
    horizontal.addColour (0.82, juce::Colours::transparentBlack);
    g.setGradientFill (horizontal);
    g.fillRect (face);
}

void drawPositionMark (juce::Graphics& g, juce::Rectangle<float> face, float position, bool enabled)
{
    g.setColour (markColour.withAlpha (enabled ? 0.85f : 0.4f));
    // Screen y grows downwards, so the position is flipped: 1 puts the mark at the top. The 0.75
    // is half the mark's thickness and centres it on the spot.
    g.fillRect (face.getX() + 2.0f, face.getY() + 2.0f + (face.getHeight() - 4.0f) * (1.0f - position) - 0.75f,
                face.getWidth() - 4.0f, 1.5f);
}
} // namespace

float oneNoteDiceRotation (float progress)
{
    // Written as a negated range test so that a NaN, which fails both comparisons, also ends up
    // here.
    if (! (progress > 0.0f && progress < 1.0f))
        return 0.0f;
    // Halfway through, rest is 0.5 and the angle is 1 - 0.125 = 0.875 of a turn.
    const auto rest = 1.0f - progress;
    return (1.0f - rest * rest * rest) * juce::MathConstants<float>::twoPi;
}

void paintPerformanceWheelSurface (juce::Graphics& g, juce::Rectangle<float> bounds, float value, bool enabled)
{
    const auto position = wheelPosition (value);
    const auto face = faceOf (bounds);
    if (face.getWidth() <= 0.0f || face.getHeight() <= 0.0f)
        return;

    // Restores the caller's clip region on return; the rounded clip below would otherwise cut off
    // later drawing.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path rounded;
    rounded.addRoundedRectangle (face, 3.0f);
    g.reduceClipRegion (rounded);

    fillDrum (g, face);
    drawRidges (g, face, position, enabled);
    shadeEdges (g, face);
    drawPositionMark (g, face, position, enabled);
}
} // namespace vornith::ui::r73
