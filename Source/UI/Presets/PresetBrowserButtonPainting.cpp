/*
 * Draws the preset browser's small button faces and icons as vector paths in the browser's
 * colours. The star button places its parts relative to the bounds it is given, and the close
 * cross around a given centre, while the pencil and shuffle arrows use fixed coordinates from the
 * current origin. State arrives through the arguments and nothing is kept between calls.
 */
#include "UI/Presets/PresetBrowserPainting.h"

#include "UI/Look/Fonts.h"

namespace vornith::ui
{
namespace
{
namespace colours = presetBrowserColours;

juce::Colour inkFor (bool enabled) { return enabled ? colours::text() : colours::muted(); }

// Reads the first point unchecked, so the list must not be empty. The path stays open: a caller
// that wants the last edge, like the pencil's outline, closes it itself.
juce::Path openPath (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    path.startNewSubPath (*points.begin());
    for (auto point = points.begin() + 1; point != points.end(); ++point)
        path.lineTo (*point);
    return path;
}
} // namespace

void paintPresetBrowserStarButton (juce::Graphics& g, juce::Rectangle<float> bounds,
                                   const PresetBrowserStarButtonSnapshot& state)
{
    g.setColour (state.highlighted ? colours::raised() : colours::panel());
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (colours::rule());
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

    const auto h = bounds.getHeight();
    // Disabled wins over favourite for the colour, but the star's filled state still follows the
    // favourite flag.
    g.setColour (! state.enabled ? colours::muted() : state.favourite ? colours::accent() : colours::text());
    paintPresetBrowserStar (g, { bounds.getX() + 11.0f, bounds.getY() + (h - 18.0f) * 0.5f, 18.0f, 18.0f },
                            state.favourite);

    g.setColour (inkFor (state.enabled));
    g.setFont (menuFont (9.0f, false));
    paintPresetBrowserLabel (g, "FAVORITE", { bounds.getX() + 40.0f, bounds.getY(), bounds.getWidth() - 50.0f, h },
                             false);
}

void paintPresetBrowserPencilButton (juce::Graphics& g, juce::Button& button, bool highlighted, bool down)
{
    button.getLookAndFeel().drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId),
                                                  highlighted, down);
    paintPresetBrowserPencil (g, button.isEnabled());
}

void paintPresetBrowserPencil (juce::Graphics& g, bool enabled)
{
    // Restores the context on return; otherwise the scaling below would also shrink whatever the
    // caller draws next.
    juce::Graphics::ScopedSaveState saved (g);
    // Shrinks around (16, 12), which stays put: the tip at (9, 19) lands near (11, 17), and the
    // 1.3 stroke thins to about 0.94.
    g.addTransform (juce::AffineTransform::scale (0.72f, 0.72f, 16.0f, 12.0f));
    g.setColour (inkFor (enabled));

    auto pencil = openPath ({ { 9.0f, 19.0f }, { 10.0f, 14.0f }, { 19.0f, 5.0f }, { 23.0f, 9.0f }, { 14.0f, 18.0f } });
    pencil.closeSubPath();
    g.strokePath (pencil, juce::PathStrokeType (1.3f));
    g.strokePath (openPath ({ { 17.0f, 7.0f }, { 21.0f, 11.0f } }), juce::PathStrokeType (1.3f));
}

void paintPresetBrowserCloseCross (juce::Graphics& g, juce::Point<float> centre)
{
    auto strokes = openPath ({ centre.translated (-4.0f, -4.0f), centre.translated (4.0f, 4.0f) });
    strokes.addPath (openPath ({ centre.translated (4.0f, -4.0f), centre.translated (-4.0f, 4.0f) }));

    g.setColour (colours::text());
    g.strokePath (strokes, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintPresetBrowserShuffleArrows (juce::Graphics& g, bool enabled)
{
    // The two crossing lines and their heads span 10 to 30 across and 9 to 27 down, centred in a
    // 40 by 36 button.
    juce::Path arrows = openPath ({ { 10.0f, 12.0f }, { 14.0f, 12.0f }, { 26.0f, 24.0f }, { 30.0f, 24.0f } });
    arrows.addPath (openPath ({ { 10.0f, 24.0f }, { 14.0f, 24.0f }, { 26.0f, 12.0f }, { 30.0f, 12.0f } }));
    arrows.addPath (openPath ({ { 27.0f, 9.0f }, { 30.0f, 12.0f }, { 27.0f, 15.0f } }));
    arrows.addPath (openPath ({ { 27.0f, 21.0f }, { 30.0f, 24.0f }, { 27.0f, 27.0f } }));

    g.setColour (enabled ? colours::accent() : colours::muted());
    g.strokePath (arrows, juce::PathStrokeType (1.4f));
}
} // namespace vornith::ui
