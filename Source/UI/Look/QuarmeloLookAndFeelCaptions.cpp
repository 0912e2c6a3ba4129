// The instrument look's text: captions printed on the panel in the printed
// face, and read-outs lit on its screens in segmented lettering.

#include "UI/Look/QuarmeloLookAndFeel.h"

#include "UI/Look/DisplayGlyphs.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/PrintedCaptions.h"
#include "UI/Look/TextOutlineCache.h"
#include "UI/Look/TextPaths.h"

namespace vornith::wireframe
{
namespace
{
constexpr juce::juce_wchar multiplicationSign = 0x00D7;
constexpr juce::juce_wchar dropDownMark = 0x25BE;

// Printed captions are stroked as well as filled: ink spreads a little on a
// printed panel, and hairline-thin strokes of the face would look too light.
constexpr float printedInkSpread = 0.28f;

void strokeCross (juce::Graphics& g, juce::Point<float> centre)
{
    juce::Path cross;
    cross.startNewSubPath (centre.x - 3.0f, centre.y - 3.0f);
    cross.lineTo (centre.x + 3.0f, centre.y + 3.0f);
    cross.startNewSubPath (centre.x - 3.0f, centre.y + 3.0f);
    cross.lineTo (centre.x + 3.0f, centre.y - 3.0f);
    g.strokePath (cross, juce::PathStrokeType (1.2f));
}

/** Draws the drop-down chevron at the right end of the area and returns what
    is left for the text, a small gap kept before the chevron. */
juce::Rectangle<float> drawDropDownChevron (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float width = std::min (area.getWidth(), 9.0f);
    const auto strip = area.removeFromRight (width);
    const float ax = strip.getCentreX();
    const float ay = strip.getCentreY();

    juce::Path chevron;
    chevron.startNewSubPath (ax - 2.5f, ay - 1.5f);
    chevron.lineTo (ax, ay + 1.5f);
    chevron.lineTo (ax + 2.5f, ay - 1.5f);
    g.strokePath (chevron, juce::PathStrokeType (1.2f));

    area.removeFromRight (std::min (area.getWidth(), 3.0f));
    return area;
}

enum TextKind
{
    engravedText,
    displayText
};

// Strokes are flattened to the device's pixels (as Graphics::strokePath
// does), so a stored stroke fills exactly as a fresh one would at that scale.
juce::Path strokeOutline (const juce::Path& path, const juce::PathStrokeType& stroke, float pixelScale)
{
    juce::Path outline;
    stroke.createStrokedPath (outline, path, {}, pixelScale);
    return outline;
}

// A lit display: a faint wide halo, a tighter one, then the segments.
constexpr float litLayerAlphas[] { 0.07f, 0.16f, 1.0f };

ui::TextOutlineCache::Outlines litSegmentOutlines (const juce::Path& segments, float pixelScale)
{
    return { strokeOutline (segments, juce::PathStrokeType (0.9f), pixelScale),
             strokeOutline (segments, juce::PathStrokeType (0.405f), pixelScale), segments };
}

void fillLitSegments (juce::Graphics& g, const ui::TextOutlineCache::Outlines& layers, juce::Colour colour)
{
    for (size_t i = 0; i < layers.size(); ++i)
    {
        g.setColour (colour.withMultipliedAlpha (litLayerAlphas[i]));
        layers[i].fill (g);
    }
}

// The printed face's fill, then (except for the brand) its ink spread.
ui::TextOutlineCache::Outlines printedOutlines (const juce::String& text, float size, juce::Rectangle<float> area,
                                                juce::Justification justification, float pixelScale)
{
    const auto caption = printedCaptionFor (text, size);
    auto path = ui::artworkTextPath (caption.text, caption.font, area, justification, caption.tracking);

    if (caption.brand)
        return { std::move (path) };

    const juce::PathStrokeType spread (printedInkSpread, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    auto stroke = strokeOutline (path, spread, pixelScale);
    return { std::move (path), std::move (stroke) };
}
} // namespace

juce::String QuarmeloLookAndFeel::printedCaption (const juce::String& caption)
{
    return abbreviatedCaption (caption);
}

juce::Path QuarmeloLookAndFeel::displayTextPath (const juce::String& text, juce::Rectangle<float> area,
                                                 juce::Justification justification)
{
    return ui::DisplayGlyphs::fitted (text, area, justification);
}

juce::Font QuarmeloLookAndFeel::presentationFont (float size, float) const
{
    return ui::artworkFont (size, ui::screenFace);
}

void QuarmeloLookAndFeel::drawEngravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                            float size, float, float alpha, juce::Justification justification)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const ui::TextOutlineCache::Key key { engravedText, text, area.toFloat(), justification.getFlags(), size, pixelScale };
    const auto& layers = textOutlines.get (key, [&] {
        return printedOutlines (text, size, area.toFloat(), justification, pixelScale);
    });

    g.setColour (ink.withAlpha (std::clamp (alpha, 0.0f, 1.0f)));

    for (const auto& layer : layers)
        layer.fill (g);
}

void QuarmeloLookAndFeel::drawDisplayText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float,
                                           float, float alpha, juce::Justification justification)
{
    auto shown = text.trim();
    const auto colour = ink.withAlpha (std::clamp (alpha, 0.0f, 1.0f));
    auto textArea = area.toFloat();
    g.setColour (colour);

    if (shown == juce::String::charToString (multiplicationSign))
    {
        strokeCross (g, textArea.getCentre());
        return;
    }

    if (shown.getLastCharacter() == dropDownMark)
    {
        shown = shown.dropLastCharacters (1).trimEnd();
        textArea = drawDropDownChevron (g, textArea);
    }

    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const ui::TextOutlineCache::Key key { displayText, shown, textArea, justification.getFlags(), 0.0f, pixelScale };
    fillLitSegments (g, textOutlines.get (key, [&] {
        return litSegmentOutlines (displayTextPath (shown, textArea, justification), pixelScale);
    }), colour);
}
} // namespace vornith::wireframe
