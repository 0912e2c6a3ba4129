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

void paintPanel (juce::Graphics& g, const geometry::PaintSpec& row)
{
    const auto frame = frameOf (row);
    g.setColour (juce::Colour (row.fill));
    g.fillRoundedRectangle (frame, row.radius);

    if (row.width <= 0.0f)
        return;
    const float inset = row.width / 2.0f;
    const juce::Rectangle<float> outline (frame.getX() + inset, frame.getY() + inset,
                                          std::max (0.0f, frame.getWidth() - row.width),
                                          std::max (0.0f, frame.getHeight() - row.width));
    g.setColour (juce::Colour (row.stroke));
    g.drawRoundedRectangle (outline, row.radius, row.width);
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

void paintText (juce::Graphics& g, const geometry::PaintSpec& row, const juce::Path& outline)
{
    g.setColour (juce::Colour (row.stroke));
    g.fillPath (outline);
}

void paintLine (juce::Graphics& g, const geometry::PaintSpec& row)
{
    const auto frame = frameOf (row);
    g.setColour (juce::Colour (row.stroke));
    g.drawLine ({ frame.getTopLeft(), frame.getBottomRight() }, std::max (1.0f, row.width));
}
} // namespace

void MainPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pageGround));

    const auto& textPaths = printedTextPaths();

    for (size_t i = 0; i < geometry::paint.size(); ++i)
    {
        const auto& row = geometry::paint[i];
        if (isMacroCaptionRow (row))
            continue;
        switch (row.shape)
        {
            case geometry::panelShape: paintPanel (g, row); break;
            case geometry::textShape:  paintText (g, row, textPaths[i]); break;
            default:                   paintLine (g, row); break;
        }
    }
}
} // namespace vornith::ui::r73
