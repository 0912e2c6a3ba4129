/*
 * Draws the chrome's button captions, its menu section headers and the light-CPU toggle. Caption
 * drawing asks getTextButtonFont for a font that follows the button's height. LightCpuButton
 * paints itself without going through the look: state background first, then the check box, then
 * the label. Its painting and captionFitsOnOneLine share one width test, so a layout that asks
 * beforehand gets the answer the painting will use, as long as the button text stays equal to the
 * caption.
 */
#include "UI/Look/ProductionChromeLook.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextLine.h"
#include "UI/Look/TextPaths.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <cmath>

namespace vornith::ui
{
namespace
{
bool isNavigationButton (const juce::Component& button)
{
    const auto id = button.getComponentID();
    return id == "quarmelo.navigation.0" || id == "quarmelo.navigation.1" || id == "quarmelo.navigation.2"
           || id == "quarmelo.navigation.3";
}

// Insets in whole units and stops the size at zero: a width of 6 with a dx of 4 gives a width of
// 0, not -2, while the left edge still moves in by 4.
juce::Rectangle<float> insetBy (juce::Rectangle<int> bounds, int dx, int dy)
{
    return juce::Rectangle<int> (bounds.getX() + dx, bounds.getY() + dy, std::max (0, bounds.getWidth() - 2 * dx),
                                 std::max (0, bounds.getHeight() - 2 * dy))
        .toFloat();
}

struct CheckBox
{
    float side, top;
};

// Draws in the colour the caller has set, with the box's left edge fixed at 4. The dash for a
// pending switch takes precedence over the check mark, so neither the old nor the new setting is
// shown as settled.
void drawCheckBox (juce::Graphics& g, CheckBox box, bool on, bool switching)
{
    const float s = box.side;
    g.drawRoundedRectangle (4.0f, box.top, s, s, 2.0f, 1.0f);

    if (switching)
    {
        // A whole pixel row, so the dash stays crisp.
        g.drawHorizontalLine (juce::roundToInt (box.top + s / 2.0f), 6.0f, s + 2.0f);
        return;
    }

    if (! on)
        return;

    // For a side of 11 and a top of 5.5 the box covers x 4 to 15, and the mark runs from (6, 11)
    // down to (8, 13.5) and up to (13, 8.5).
    juce::Path check;
    check.startNewSubPath (6.0f, box.top + s / 2.0f);
    check.lineTo (8.0f, box.top + s - 3.0f);
    check.lineTo (s + 2.0f, box.top + 3.0f);
    g.strokePath (check, juce::PathStrokeType (1.4f));
}

juce::Font oneLineCaptionFont()
{
    return artworkFont (7.0f, printedFace);
}

/** The caption on one line needs its width and 26 for the box and margins. */
bool fitsOnOneLine (const juce::String& text, int width)
{
    // A caption measuring 70.3 is rounded up to 71 and needs a width of 97. The label is later
    // drawn in width - 24, so 26 leaves two units to spare before the text would be cut with an
    // ellipsis.
    return (float) width >= std::ceil (TextLine (oneLineCaptionFont(), text).getWidth()) + 26.0f;
}

void drawLightCpuLabel (juce::Graphics& g, const juce::String& text, int width, int height)
{
    if (fitsOnOneLine (text, width))
    {
        const auto oneLineFont = oneLineCaptionFont();
        g.setFont (oneLineFont);
        g.drawText (text, juce::Rectangle<int> (20, 0, width - 24, height), juce::Justification::centredLeft, true);
        return;
    }

    // Too narrow for one line: two smaller lines, or nothing below 70 units.
    if (width < 70)
        return;

    const auto twoLineFont = artworkFont (6.0f, printedFace);
    const float lineWidth = std::max (0.0f, (float) std::max (width - 20, 0) - 4.0f);
    // Integer division keeps the split on a whole unit; the lower line gets the remainder, so a
    // height of 21 becomes 10 and 11.
    const float upper = (float) (height / 2);
    drawArtworkText (g, "Light CPU", twoLineFont, { 20.0f, 0.0f, lineWidth, upper }, juce::Justification::centredLeft, 1.0f);
    drawArtworkText (g, "Mode", twoLineFont, { 20.0f, upper, lineWidth, (float) height - upper },
                     juce::Justification::centredLeft, 1.0f);
}
} // namespace

juce::Font ProductionChromeLook::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // The 2 is taken off after the limits are applied, so navigation buttons range from 4 to 8: a
    // height of 30 gives 8.1, or 6.1 for navigation, and a height of 20 gives 6 or 4.
    const float capHeight = juce::jlimit (6.0f, 10.0f, (float) buttonHeight * 0.27f) - (isNavigationButton (button) ? 2.0f : 0.0f);
    return artworkFont (capHeight, printedFace);
}

void ProductionChromeLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (buttonTextColour (button));
    drawArtworkText (g, button.getButtonText(), getTextButtonFont (button, button.getHeight()),
                     insetBy (button.getLocalBounds(), 4, 2), juce::Justification::centred, 1.0f);
}

void ProductionChromeLook::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& text)
{
    g.setColour (findColour (juce::PopupMenu::textColourId));
    g.setFont (artworkFont (9.0f, printedFace));
    const juce::Rectangle<int> textArea (area.getX() + 10, area.getY() + 3, std::max (0, area.getWidth() - 20),
                                         std::max (0, area.getHeight() - 6));
    g.drawText (text, textArea, juce::Justification::centred, true);
}

LightCpuButton::LightCpuButton() : juce::TextButton (caption)
{
    setComponentID ("quarmelo.light-cpu");
    setTitle (caption);
    setWantsKeyboardFocus (true);
}

bool LightCpuButton::captionFitsOnOneLine (int width)
{
    return fitsOnOneLine (caption, width);
}

void LightCpuButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto accent = skin::ActiveSkinPalette::storage().palette.menuAccent;
    const int width = getWidth();
    const int height = getHeight();

    if (highlighted || down || hasKeyboardFocus (false))
    {
        g.setColour (accent.withAlpha (0.12f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
    }

    // The box keeps 3 units free above and below until it reaches its full side of 11 at a height
    // of 17; a height of 14 gives a side of 8 and a top of 3.
    const float side = (float) std::clamp (height - 6, 0, 11);
    // This colour serves the label as well as the box, because neither helper sets one; both are
    // dimmed together while the setting is off.
    g.setColour (accent.withAlpha (getToggleState() ? 1.0f : 0.45f));
    drawCheckBox (g, { side, ((float) height - side) / 2.0f }, getToggleState(), switching);
    drawLightCpuLabel (g, getButtonText(), width, height);
}
} // namespace vornith::ui
