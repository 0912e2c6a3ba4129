/*
 * Draws the browser's buttons by component identifier, falling back to the compact look for other
 * backgrounds. The background pass gives a flat frame to the close button and to the chosen view
 * or bank; the text pass then puts a symbol on the favourite heading, close and shuffle buttons
 * and a caption on the rest. A button with a changed identifier therefore silently loses its
 * special drawing.
 */
#include "UI/Presets/PresetBrowserLook.h"

#include "UI/Look/Fonts.h"
#include "UI/Presets/PresetBrowserPainting.h"

namespace vornith::ui
{
namespace
{
namespace colours = presetBrowserColours;

bool isCloseButton (const juce::Component& c) { return c.getComponentID() == PresetBrowserLook::closeId; }

/** A view or bank button that shows the list's current choice. */
bool isSelectedChoice (const juce::Button& button)
{
    const auto id = button.getComponentID();
    // The prefix matters as well as the toggle: a column header that is toggled on keeps the
    // compact background.
    return button.getToggleState()
           && (id.startsWith (PresetBrowserLook::viewPrefix) || id.startsWith (PresetBrowserLook::bankPrefix));
}

void paintFlatBackground (juce::Graphics& g, const juce::Button& button, bool selected, bool active)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // One unit smaller, so the outline stays inside the button: a width of 100 becomes 99,
    // starting at 0.5. The clamp keeps tiny buttons from a negative size.
    const auto area = bounds.withSizeKeepingCentre (std::max (0.0f, bounds.getWidth() - 1.0f),
                                                    std::max (0.0f, bounds.getHeight() - 1.0f));
    const auto accent = colours::accent();

    // Hover or press outranks selection; an idle close button gets no fill, only its outline.
    g.setColour (accent.withAlpha (active ? 0.35f : selected ? 0.18f : 0.0f));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (accent.withAlpha (isCloseButton (button) ? 1.0f : 0.65f));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

void paintCaption (juce::Graphics& g, const juce::TextButton& button)
{
    const auto enabled = button.isEnabled();
    const auto on = button.getToggleState();
    const auto isColumn = button.getComponentID().startsWith (PresetBrowserLook::columnPrefix);
    const auto inset = isColumn ? 10.0f : 6.0f;
    const auto bounds = button.getLocalBounds().toFloat();

    // Disabled wins over toggled, so a disabled choice is muted even when it is on.
    g.setColour (! enabled ? colours::muted() : on ? colours::accent() : colours::text());
    g.setFont (isColumn ? artworkFont (9.0f, printedFace) : menuFont (9.0f, on));
    // The inset is taken from both sides: a column header 100 wide has its text from 10 to 90.
    paintPresetBrowserLabel (g, button.getButtonText(),
                             bounds.withTrimmedLeft (inset).withWidth (std::max (0.0f, bounds.getWidth() - 2.0f * inset)),
                             isColumn);
}
} // namespace

void PresetBrowserLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                              bool over, bool down)
{
    const auto selected = isSelectedChoice (button);

    if (selected || isCloseButton (button))
        paintFlatBackground (g, button, selected, over || down);
    else
        CompactControlLook::drawButtonBackground (g, button, colour, over, down);
}

void PresetBrowserLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto id = button.getComponentID();
    const auto bounds = button.getLocalBounds().toFloat();

    if (id == favouriteHeadingId)
    {
        g.setColour (colours::text());
        paintPresetBrowserStar (g, bounds.withSizeKeepingCentre (16.0f, 16.0f), false);
    }
    else if (id == closeId)
    {
        paintPresetBrowserCloseCross (g, bounds.getCentre());
    }
    else if (id == shuffleId)
    {
        paintPresetBrowserShuffleArrows (g, button.isEnabled());
    }
    else
    {
        paintCaption (g, button);
    }
}
} // namespace vornith::ui
