#include "UI/Look/QuarmeloLookAndFeel.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextLine.h"
#include "UI/Look/TextPaths.h"

#include <algorithm>

namespace vornith::wireframe
{
namespace
{
// A word with ascenders, a descender and lower case: its ink spans the
// vertical room any read-out may need, and is brought to the cap height.
const char* const referenceWord = "Wavetable";
} // namespace

juce::Path QuarmeloLookAndFeel::fixedCapTextPath (const juce::String& text, const juce::Font& font,
                                                  juce::Rectangle<float> area, juce::Justification justification)
{
    auto path = ui::TextLine (font, text).createPath();
    const auto ink = path.getBounds();

    if (ink.getWidth() <= 0.0f || ink.getHeight() <= 0.0f)
        return path;

    const auto capHeight = ui::measuredCapHeight (font);
    const auto reference = ui::TextLine (font, referenceWord).createPath().getBounds();

    const auto scaleY = capHeight / reference.getHeight();
    const auto scaleX = std::min (area.getWidth() / ink.getWidth(), scaleY);
    const auto width = ink.getWidth() * scaleX;
    const auto left = ui::justifiedLeft (area, justification, width);

    path.applyTransform (juce::AffineTransform::scale (scaleX, scaleY)
                             .translated (left - ink.getX() * scaleX,
                                          area.getCentreY() - (reference.getY() + reference.getHeight() * 0.5f) * scaleY));
    return path;
}
} // namespace vornith::wireframe
