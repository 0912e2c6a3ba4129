/*
 * Paints the macro knobs frame by frame and hands them to MatrixMacroWriter to be stored. A frame
 * is a still body, then the parts that follow the value: lit ring, pointer and index mark. Lengths
 * are mostly fractions of the frame edge, so the knob keeps its proportions as the edge changes.
 * Randomness comes only from the style's seed and the macro index, which keeps the body identical
 * through all positions of one macro.
 */
#include "MacroKnobArt.h"

#include "MatrixMacroWriter.h"

#include "State/Files/Sha256Hex.h"

#include <cmath>
#include <stdexcept>

namespace quarmelo::skinart
{
namespace
{
// Angles run clockwise from the top. 1.25 pi is 225 degrees, south-west; adding the 270 degree
// sweep gives 495, the same direction as 135, south-east.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float sweep = juce::MathConstants<float>::pi * 1.5f;

juce::String hex (juce::Colour colour)
{
    return colour.toDisplayString (true);
}

/** Fine concentric rings of a turned cap: thin circles whose brightness
    wanders by a seeded amount, so the cap reads as machined metal. */
void paintTurnedRings (juce::Graphics& g, juce::Point<float> centre, float radius, std::uint32_t seed)
{
    juce::Random random ((juce::int64) seed);

    for (float r = radius; r > 1.0f; r -= 0.75f)
    {
        // A shade of 0.5 is invisible, 0.75 gives white at alpha 0.025, and the extremes approach
        // 0.05 in white or black.
        const auto shade = random.nextFloat();
        g.setColour ((shade > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (0.05f * std::abs (shade - 0.5f) * 2.0f));
        g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 0.6f);
    }
}

/** Knurling on the skirt: short radial ticks all around. */
void paintKnurl (juce::Graphics& g, juce::Point<float> centre, float inner, float outer)
{
    constexpr int ticks = 48;
    g.setColour (juce::Colours::white.withAlpha (0.10f));

    for (int i = 0; i < ticks; ++i)
    {
        const auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) ticks;
        // Screen y grows downwards, hence the minus: angle 0 points up and a quarter turn points
        // right.
        const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
        g.drawLine ({ centre + direction * inner, centre + direction * outer }, std::max (0.5f, outer * 0.02f));
    }
}

/** Everything that does not move with the value: shadow, skirt, cap. */
void paintBody (juce::Graphics& g, const MacroKnobStyle& style, int index, float edge)
{
    const juce::Point<float> centre { edge * 0.5f, edge * 0.5f };
    const auto skirtRadius = edge * 0.40f;
    const auto capRadius = edge * 0.29f;

    // Moved right and down, away from the light at the top left. The gradient fades out at 0.47 of
    // the edge, inside the filled circle's radius of 0.5, so the circle shows no rim.
    const auto shadowCentre = centre.translated (edge * 0.025f, edge * 0.045f);
    juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.55f), shadowCentre,
                                 juce::Colours::transparentBlack, shadowCentre.translated (edge * 0.47f, 0.0f), true);
    g.setGradientFill (shadow);
    g.fillEllipse (juce::Rectangle<float> (edge, edge).withCentre (shadowCentre));

    juce::ColourGradient skirt (style.skirt.brighter (0.5f), centre.translated (-skirtRadius, -skirtRadius),
                                style.skirt.darker (0.6f), centre.translated (skirtRadius, skirtRadius), false);
    g.setGradientFill (skirt);
    g.fillEllipse (juce::Rectangle<float> (2.0f * skirtRadius, 2.0f * skirtRadius).withCentre (centre));
    // At edge 128 the ticks run from about 40 to 50 pixels from the centre, between the cap's 37
    // and the skirt's 51.
    paintKnurl (g, centre, capRadius * 1.08f, skirtRadius * 0.97f);

    juce::ColourGradient cap (style.capLight, centre.translated (-capRadius * 0.7f, -capRadius * 0.9f),
                              style.capDark, centre.translated (capRadius * 0.8f, capRadius), false);
    g.setGradientFill (cap);
    const auto capBounds = juce::Rectangle<float> (2.0f * capRadius, 2.0f * capRadius).withCentre (centre);
    g.fillEllipse (capBounds);
    // Four seeds per style keep neighbours apart: style seed 1 uses 4 to 7, seed 2 uses 8 to 11.
    // The value plays no part, so the rings stay still as the knob turns.
    paintTurnedRings (g, centre, capRadius, style.seed * 4u + (std::uint32_t) index);

    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.drawEllipse (capBounds.reduced (0.5f), std::max (0.6f, edge * 0.008f));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (juce::Rectangle<float> (2.0f * skirtRadius, 2.0f * skirtRadius).withCentre (centre), 1.0f);
}

/** The value ring around the skirt and the pointer across the cap. */
void paintPosition (juce::Graphics& g, const MacroKnobStyle& style, int index, double value, float edge)
{
    const juce::Point<float> centre { edge * 0.5f, edge * 0.5f };
    const auto ringRadius = edge * 0.455f;
    // Value 0.5 gives 225 + 135 = 360 degrees, straight up. Values outside 0 to 1 stop at the
    // ends.
    const auto angle = startAngle + sweep * (float) juce::jlimit (0.0, 1.0, value);
    const auto accent = style.accents[(size_t) juce::jlimit (0, 3, index)];
    const auto ringWidth = std::max (1.0f, edge * 0.035f);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, -sweep * 0.5f, sweep * 0.5f, true);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (track, juce::PathStrokeType (ringWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (value > 0.0)
    {
        // The track runs from -135 to 135 degrees, so the pointer's angle loses a full turn to
        // match: at 0.5 the arc ends at 0, lighting the left half.
        juce::Path lit;
        lit.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, -sweep * 0.5f,
                           angle - juce::MathConstants<float>::twoPi, true);
        g.setColour (accent);
        g.strokePath (lit, juce::PathStrokeType (ringWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
    const auto pointerWidth = std::max (1.2f, edge * 0.035f);
    g.setColour (style.pointer);
    g.drawLine ({ centre + direction * (edge * 0.06f), centre + direction * (edge * 0.27f) }, pointerWidth);
    // The coloured mark sits at 0.355 of the edge, on the skirt between the cap's rim at 0.29 and
    // the skirt's at 0.40.
    g.setColour (accent);
    g.fillEllipse (juce::Rectangle<float> (pointerWidth * 1.6f, pointerWidth * 1.6f)
                       .withCentre (centre + direction * (edge * 0.355f)));
}
} // namespace

juce::String MacroKnobStyle::describe() const
{
    // writeMatrixMacroArtwork hashes this text, so a field added to the style must be added here
    // too. Colours include their alpha.
    juce::String text = "macro-knob capLight=" + hex (capLight) + " capDark=" + hex (capDark) + " skirt=" + hex (skirt)
                        + " pointer=" + hex (pointer) + " seed=" + juce::String ((juce::int64) seed);
    for (const auto& accent : accents)
        text << " accent=" << hex (accent);
    return text;
}

int macroKnobEdge (double scale)
{
    // Scale 0.5 gives 64; 0.1 gives 12.8, rounded to 13 and raised to 16.
    return std::max (16, (int) std::lround (128.0 * scale));
}

juce::Image renderMacroKnobFrame (const MacroKnobStyle& style, int index, double value, int edge)
{
    juce::Image image (juce::Image::ARGB, edge, edge, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    paintBody (g, style, index, (float) edge);
    paintPosition (g, style, index, value, (float) edge);
    return image;
}

juce::File writeMatrixMacroArtwork (const juce::File& skinRoot, const MacroKnobStyle& style, double scale)
{
    const auto edge = macroKnobEdge (scale);

    quarmelo::test::MatrixMacroWriter writer;
    writer.proofOnly = false;
    writer.frameEdge = edge;
    // The edge is part of the identity because one style at two sizes gives different pictures.
    writer.sourceSceneSha256 = vornith::state::sha256HexOfText (style.describe() + " edge=" + juce::String (edge));
    // Position k maps to k / 128, so 64 is mid travel and 128 is exactly 1. The lambda holds
    // references to locals, which live until writeTo has returned.
    writer.picture = [&] (int index, int k)
    {
        juce::MemoryOutputStream png;
        const auto frame = renderMacroKnobFrame (style, index, k / 128.0, edge);

        if (! juce::PNGImageFormat().writeImageToStream (frame, png))
            throw std::runtime_error ("cannot encode macro knob frame");

        return png.getMemoryBlock();
    };
    return writer.writeTo (skinRoot).manifest;
}
} // namespace quarmelo::skinart
