// How the envelope graph draws: its ground, the time and level grids, the
// trace with its dashed hold, the handles and the summary of the lengths.

#include "UI/Panels/EditorText.h"
#include "UI/Panels/EnvelopeGraph.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"

namespace vornith::ui044
{
namespace
{
struct Palette
{
    juce::uint32 ground, border, timeLine, timeText, levelLine, accent;
};

constexpr Palette darkPalette { 0xff111413u, 0xff4b4f4cu, 0xff303530u, 0xffccc8bfu, 0xff2b302du, 0xffff6255u };
constexpr Palette lightPalette { 0xfff5f5f5u, 0xffb6b6b6u, 0xffdededeu, 0xff666666u, 0xffe5e5e5u, 0xff505050u };

// A disabled graph (a filter whose envelope source is off) keeps its picture,
// faded.
constexpr float disabledAlpha = 0.4f;

/** Fills a label centred in its box. The dark look's menu face is shortened
    with an ellipsis when too long; the light look's printed face is much
    wider, and would lose most of a time to the ellipsis in the compact
    panel, so it shrinks to fit its box instead. */
void fillText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
               bool dark)
{
    g.fillPath (dark ? ui::menuTextPath (text, font, area, juce::Justification::centred)
                     : ui::artworkTextPath (text, font, area, juce::Justification::centred, 1.0f));
}
} // namespace

void EnvelopeGraph::paint (juce::Graphics& g)
{
    const bool dark = isOnDarkEditor (*this);
    const auto& palette = dark ? darkPalette : lightPalette;

    g.fillAll (juce::Colour (palette.ground));
    g.setColour (juce::Colour (palette.border));
    g.drawRect (getLocalBounds(), 1);

    const auto font = dark ? ui::menuFont (6.0f, false) : ui::artworkFont (6.0f, ui::printedFace);
    paintTimeGrid (g, font, dark);
    paintLevelGrid (g, dark);

    const auto accent = juce::Colour (palette.accent).withMultipliedAlpha (isEnabled() ? 1.0f : disabledAlpha);
    paintTrace (g, font, accent, dark);
    paintHandles (g, accent);

    g.setColour (accent);
    const auto summary = "A " + timeText (timing().attackSeconds) + "  D " + timeText (timing().decaySeconds)
                         + "  R " + timeText (timing().releaseSeconds);
    fillText (g, summary, font, { 4.0f, 2.0f, (float) getWidth() - 8.0f, 11.0f }, dark);
}

void EnvelopeGraph::paintTimeGrid (juce::Graphics& g, const juce::Font& font, bool dark) const
{
    const auto& palette = dark ? darkPalette : lightPalette;
    const auto p = plot();
    const double secondsPerPixel = displaySpan / std::max ((double) p.width, 1.0);
    const double attackAndDecay = timing().attackSeconds + timing().decaySeconds;
    const int width = getWidth();
    juce::Rectangle<float> previousLabel;

    for (int k = 0; k <= 4; ++k)
    {
        const double t = k * displaySpan / 4.0;
        // Times after the decay sit beyond the fixed-width hold.
        const int x = juce::roundToInt (p.left + t / secondsPerPixel + (t > attackAndDecay ? 30.0 : 0.0));

        g.setColour (juce::Colour (palette.timeLine));
        g.fillRect ((float) x, p.top, 1.0f, p.height);

        // The first and last labels are kept inside the graph; one pushed
        // onto its neighbour gives up the overlap rather than touch it.
        const int labelX = juce::jlimit (0, std::max (width - 42, 0), x - 21);
        auto label = juce::Rectangle<float> ((float) labelX, (float) getHeight() - 14.0f, 42.0f, 12.0f);
        if (k > 0 && label.getX() < previousLabel.getRight() + 2.0f)
            label.setLeft (std::min (previousLabel.getRight() + 2.0f, label.getRight()));
        previousLabel = label;

        g.setColour (juce::Colour (palette.timeText));
        fillText (g, timeText (t), font, label, dark);
    }
}

void EnvelopeGraph::paintLevelGrid (juce::Graphics& g, bool dark) const
{
    const auto p = plot();
    const float right = p.left + std::max ((float) getWidth() - 16.0f, 0.0f);
    g.setColour (juce::Colour ((dark ? darkPalette : lightPalette).levelLine));
    for (int k = 1; k <= 3; ++k)
        g.fillRect (p.left, (float) juce::roundToInt (p.top + p.height * (float) k / 4.0f), right - p.left, 1.0f);
}

void EnvelopeGraph::paintTrace (juce::Graphics& g, const juce::Font& font, juce::Colour accent, bool dark) const
{
    const auto corners = positions();
    g.setColour (accent);
    g.strokePath (getTracePath(), juce::PathStrokeType (1.5f));

    const float dashes[] { 2.0f, 3.0f };
    g.drawDashedLine ({ corners.sustainStart, corners.sustainEnd }, dashes, 2, 1.0f);

    const auto holdArea = juce::Rectangle<float> (corners.sustainStart.x, plot().top, 30.0f, 11.0f);
    fillText (g, "HOLD", font, holdArea.toNearestInt().toFloat(), dark);
}

void EnvelopeGraph::paintHandles (juce::Graphics& g, juce::Colour accent) const
{
    const auto corners = positions();
    for (const auto point : { corners.peak, corners.sustainStart, corners.sustainEnd, corners.end })
    {
        const auto dot = juce::Rectangle<float> (6.0f, 6.0f).withCentre (point);
        g.setColour (juce::Colours::white.withAlpha (accent.getFloatAlpha()));
        g.fillEllipse (dot);
        g.setColour (accent);
        g.drawEllipse (dot, 1.0f);
    }
}
} // namespace vornith::ui044
