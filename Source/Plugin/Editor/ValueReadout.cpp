/*
 * Sizes, places and draws the value label of a control. showFor measures the text, turns that into
 * a width, places the label in the parent's coordinates and only then shows it; dismiss undoes
 * this. Measuring and painting share one font, so the width fits what is drawn.
 */
#include "Plugin/Editor/ValueReadout.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextLine.h"
#include "UI/Look/TextPaths.h"

#include <algorithm>
#include <cmath>

namespace vornith::plugin
{
namespace
{
    juce::Font readoutFont()
    {
        return ui::artworkFont (10.0f, ui::printedFace);
    }
} // namespace

ValueReadout::ValueReadout()
{
    setComponentID ("value.readout");
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    setVisible (false);
}

int ValueReadout::widthForText (float textWidth) noexcept
{
    // Rounded up so that the text is not cut. The steps join without a jump: 62 gives 78, 183
    // gives 199, and from 184 on the width stays 200.
    const int width = (int) std::ceil (textWidth);
    if (width < 62)
        return 78;
    if (width < 184)
        return width + 16;
    return 200;
}

juce::Rectangle<int> ValueReadout::boundsFor (juce::Rectangle<int> control, juce::Rectangle<int> artboard,
                                              int readoutWidth) noexcept
{
    constexpr int height = 30;
    // For an artboard 1000 wide and a readout of 78 this is 914, so the right edge ends at 992, 8
    // short of the border.
    const int maxX = 8 + std::max (artboard.getWidth() - 16, 0) - readoutWidth;
    int x = control.getX() + control.getWidth() / 2 - readoutWidth / 2;
    // The lower limit is applied last, so in an artboard too narrow for the readout the left
    // margin wins.
    x = std::max (8, std::min (x, maxX));

    // 36 is the height of 30 plus a gap of 6. A control at y 44 gets the readout at 8; one at 43
    // gets it below.
    int y = control.getY() - 36 >= 8 ? control.getY() - 36 : control.getBottom() + 6;
    const int maxY = std::max (artboard.getHeight() - 16, 0) - 22;
    y = std::max (8, std::min (y, maxY));
    return { x, y, readoutWidth, height };
}

void ValueReadout::showFor (juce::Component& target, const juce::String& newText)
{
    described = &target;
    text = newText;
    repaint();

    // Without a parent there is nothing to place it in, and the old bounds stay.
    if (auto* parent = getParentComponent())
    {
        const auto width = widthForText (ui::TextLine (readoutFont(), text).getWidth());
        const auto area = parent->getLocalArea (&target, target.getLocalBounds());
        setBounds (boundsFor (area, parent->getLocalBounds(), width));
    }
    setVisible (true);
    toFront (false);
}

void ValueReadout::dismiss()
{
    described = nullptr;
    setVisible (false);
}

void ValueReadout::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRoundedRectangle (r.expanded (2.968f).translated (0.0f, 4.452f), 11.872f);
    g.setColour (juce::Colour (0xff121211));
    g.fillRoundedRectangle (r, 10.388f);
    g.setColour (juce::Colour (0xff3c3b3a));
    g.drawRoundedRectangle (r.reduced (0.742f), 10.388f, 1.484f);
    g.setColour (juce::Colour (0xffdce0de));
    ui::drawArtworkText (g, text, readoutFont(), r.reduced (6.0f, 2.0f), juce::Justification::centred, 1.0f);
}
} // namespace vornith::plugin
