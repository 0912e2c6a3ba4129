// The synth page's own drawing: the panels, printed captions and lines of the
// paint table, under the live components.

#include "UI/Pages/Main/MainPageImpl.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"

namespace vornith::ui::r73
{
namespace
{
constexpr juce::uint32 pageGround = 0xFFE5E1D7u;

/** The macro captions are live components placed at these rows' frames. */
bool isMacroCaptionRow (const geometry::PaintSpec& row)
{
    const std::string_view code (row.sourceRef);
    return code == "TXT-126" || code == "TXT-127" || code == "TXT-128" || code == "TXT-129";
}

juce::Rectangle<float> frameOf (const geometry::PaintSpec& row)
{
    return { (float) row.frame.x, (float) row.frame.y, (float) row.frame.w, (float) row.frame.h };
}

/** A panel's fill as Graphics::fillRoundedRectangle lays it out. */
juce::Path panelFill (const geometry::PaintSpec& row)
{
    juce::Path fill;
    fill.addRoundedRectangle (frameOf (row), row.radius);
    return fill;
}

/** A panel's edge, inside its frame, as Graphics::drawRoundedRectangle
    strokes it at `pixelScale` (empty for a panel without one). */
juce::Path panelEdge (const geometry::PaintSpec& row, float pixelScale)
{
    if (row.width <= 0.0f)
        return {};

    const auto frame = frameOf (row);
    const float inset = row.width / 2.0f;
    const juce::Rectangle<float> outline (frame.getX() + inset, frame.getY() + inset,
                                          std::max (0.0f, frame.getWidth() - row.width),
                                          std::max (0.0f, frame.getHeight() - row.width));
    juce::Path rounded;
    rounded.addRoundedRectangle (outline, row.radius);
    juce::Path edge;
    juce::PathStrokeType (row.width).createStrokedPath (edge, rounded, {}, pixelScale);
    return edge;
}

void paintPanel (juce::Graphics& g, const geometry::PaintSpec& row, const OutlineFill& fill, const OutlineFill& edge)
{
    g.setColour (juce::Colour (row.fill));
    fill.fill (g);

    if (row.width <= 0.0f)
        return;
    g.setColour (juce::Colour (row.stroke));
    edge.fill (g);
}

/** The printed face at a font height of `size` (capitals about seven tenths
    of it), shortened with an ellipsis when the frame is too narrow. */
juce::Path printedTextPath (const geometry::PaintSpec& row)
{
    const auto font = artworkFont (row.size, printedFace).withHeight (row.size);
    const auto justification = row.centred != 0 ? juce::Justification::centred : juce::Justification::centredLeft;
    return menuTextPath (juce::String::fromUTF8 (row.text), font, frameOf (row), justification);
}

/** The outlines of the table's text rows (empty for other rows), laid out
    once: the table never changes, and laying out glyphs on every paint cost
    more than filling them. */
const std::vector<juce::Path>& printedTextPaths()
{
    static const auto paths = []
    {
        std::vector<juce::Path> laidOut (geometry::paint.size());
        for (size_t i = 0; i < geometry::paint.size(); ++i)
            if (geometry::paint[i].shape == geometry::textShape)
                laidOut[i] = printedTextPath (geometry::paint[i]);
        return laidOut;
    }();
    return paths;
}

void paintText (juce::Graphics& g, const geometry::PaintSpec& row, const OutlineFill& outline)
{
    g.setColour (juce::Colour (row.stroke));
    outline.fill (g);
}

void paintLine (juce::Graphics& g, const geometry::PaintSpec& row)
{
    const auto frame = frameOf (row);
    g.setColour (juce::Colour (row.stroke));
    g.drawLine ({ frame.getTopLeft(), frame.getBottomRight() }, std::max (1.0f, row.width));
}
} // namespace

const MainPage::Impl::TableOutlines& MainPage::Impl::tableOutlinesAt (float pixelScale)
{
    auto& outlines = tableOutlines;

    if (outlines.fills.empty())
        for (size_t i = 0; i < geometry::paint.size(); ++i)
            outlines.fills.emplace_back (geometry::paint[i].shape == geometry::panelShape ? panelFill (geometry::paint[i])
                                                                                         : printedTextPaths()[i]);

    if (outlines.edgePixelScale != pixelScale || outlines.edges.empty())
    {
        outlines.edges.clear();
        for (const auto& row : geometry::paint)
            outlines.edges.emplace_back (row.shape == geometry::panelShape ? panelEdge (row, pixelScale) : juce::Path());
        outlines.edgePixelScale = pixelScale;
    }

    return outlines;
}

void MainPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pageGround));

    const auto& outlines = impl->tableOutlinesAt (g.getInternalContext().getPhysicalPixelScaleFactor());

    for (size_t i = 0; i < geometry::paint.size(); ++i)
    {
        const auto& row = geometry::paint[i];
        if (isMacroCaptionRow (row))
            continue;
        switch (row.shape)
        {
            case geometry::panelShape: paintPanel (g, row, outlines.fills[i], outlines.edges[i]); break;
            case geometry::textShape:  paintText (g, row, outlines.fills[i]); break;
            default:                   paintLine (g, row); break;
        }
    }
}
} // namespace vornith::ui::r73
