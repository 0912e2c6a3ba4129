/*
 * Filters the editor's look through one switch, contentShown. When it is on, each override passes
 * its arguments to the base look unchanged. When it is off, text drawing does nothing, tabs,
 * switches and bypass buttons go to the base look in a neutral state, and button backgrounds,
 * labels and glass panels are drawn here. sessionPaintsContentInk stands apart from the switch and
 * finds out by trial whether the session paints anything for a widget.
 */
#include "PhotographLook.h"

#include "UI/SkinSession/NativeSkinContent.h"

namespace quarmelo::skinart
{
using Look = vornith::wireframe::QuarmeloLookAndFeel;

void PhotographLook::drawDisplayText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float size,
                                      float tracking, float alpha, juce::Justification justification)
{
    if (contentShown)
        Look::drawDisplayText (g, text, area, size, tracking, alpha, justification);
}

void PhotographLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                           bool over, bool down)
{
    if (contentShown)
        return Look::drawButtonBackground (g, button, background, over, down);

    // Hover, press and the given colour are ignored here, so the picture does not depend on them;
    // only the enabled state still shows. The switch is off at this point, so drawGlassPanel takes
    // its dark window branch.
    drawGlassPanel (g, button.getLocalBounds().toFloat(), 3.0f, button.isEnabled());
}

void PhotographLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool over, bool down)
{
    if (contentShown)
        Look::drawButtonText (g, button, over, down);
}

void PhotographLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (contentShown)
        return Look::drawLabel (g, label);

    // The label's own box, as the stock drawing lays it under the text.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    g.setColour (label.findColour (juce::Label::outlineColourId));
    g.drawRect (label.getLocalBounds());
}

void PhotographLook::drawTab (juce::Graphics& g, juce::Rectangle<float> area, const juce::StringArray& names,
                              int selectedIndex, bool enabled)
{
    // Hidden content leaves the cells without a selection; their names go
    // through the display text, hidden too.
    Look::drawTab (g, area, names, contentShown ? selectedIndex : -1, enabled);
}

void PhotographLook::drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, bool enabled)
{
    if (contentShown)
        return Look::drawGlassPanel (g, area, cornerRadius, enabled);

    // The same window the session draws behind the LFO destination: near
    // black glass in a warm grey frame, dimmer when the widget is disabled.
    const auto window = area.reduced (0.5f);
    g.setColour (juce::Colour (0xff101211u));
    g.fillRoundedRectangle (window, cornerRadius);
    g.setColour (juce::Colour (0xff625e54u).withMultipliedAlpha (enabled ? 1.0f : 0.5f));
    // The stroke is centred on its path, so the half-unit inset of the window puts its outer edge
    // exactly on the border of the area.
    g.drawRoundedRectangle (window, cornerRadius, 1.0f);
}

void PhotographLook::drawSwitch (juce::Graphics& g, juce::Rectangle<float> area, bool on, bool enabled)
{
    // With content hidden the switch is drawn as off whatever its value; the enabled state still
    // passes through.
    Look::drawSwitch (g, area, contentShown && on, enabled);
}

void PhotographLook::drawBypassButton (juce::Graphics& g, juce::Rectangle<float> area, bool on, bool enabled, bool pressed)
{
    Look::drawBypassButton (g, area, contentShown && on, enabled, contentShown && pressed);
}

// Paints the content alone onto a transparent image of the widget's size and looks for a pixel
// that is not fully transparent. A refusal by the painter and a painting that leaves nothing both
// give false.
bool sessionPaintsContentInk (juce::Component& widget, const juce::String& contentRef)
{
    // A widget with no width or height still gets an image of at least 1 x 1. It must start
    // cleared, or leftover memory could count as ink.
    juce::Image ink (juce::Image::ARGB, juce::jmax (1, widget.getWidth()), juce::jmax (1, widget.getHeight()), true,
                     juce::SoftwareImageType());
    {
        // The Graphics lives in its own scope so that drawing has ended before the pixels are
        // read.
        juce::Graphics g (ink);
        if (! vornith::skin::native::paintNativeSkinContent (g, widget, contentRef))
            return false;
    }
    const juce::Image::BitmapData pixels (ink, juce::Image::BitmapData::readOnly);
    // Stops at the first pixel with ink, so only an empty painting costs a full scan.
    for (int y = 0; y < ink.getHeight(); ++y)
        for (int x = 0; x < ink.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
                return true;
    return false;
}
} // namespace quarmelo::skinart
