// Every value field, caption and button text of the four pages and the chrome
// fits its box at the three reference window sizes: each text control is
// painted by its own look, with its own fonts, at the scale the window shows
// it, onto a canvas larger than its box, and no ink may fall outside the box
// (there it would be clipped), nor, in a framed box, run into the frame.

#include "EditorShellFixture.h"

#include "UI/Controls/BinaryChoiceButton.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/FilterEnvelopeSourceCaption.h"
#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Controls/SegmentedTab.h"
#include "UI/Look/Hairline.h"
#include "UI/Panels/EditorAction.h"
#include "UI/Panels/EditorTabs.h"

#include <cmath>
#include <optional>
#include <sstream>
#include <typeinfo>

namespace
{
using quarmelo::test::EditorShell;
using quarmelo::test::viewWord;

/** A label that shows text (the chrome's band is an empty label that only
    fills its ground). */
bool labelWithText (juce::Component& c)
{
    auto* label = dynamic_cast<juce::Label*> (&c);
    return label != nullptr && label->getText().isNotEmpty();
}

bool showsText (juce::Component& c)
{
    return dynamic_cast<vornith::ui044::ParameterValue*> (&c) != nullptr
        || dynamic_cast<vornith::ui044::BinaryChoiceButton*> (&c) != nullptr
        || dynamic_cast<vornith::ui::ChoiceSelector*> (&c) != nullptr
        || dynamic_cast<vornith::ui::SegmentedTab*> (&c) != nullptr
        || dynamic_cast<vornith::ui044::FilterEnvelopeSourceCaption*> (&c) != nullptr
        || dynamic_cast<vornith::ui044::MacroSourceCaption*> (&c) != nullptr
        || dynamic_cast<vornith::ui044::EditorAction*> (&c) != nullptr
        || dynamic_cast<vornith::ui044::EditorTabs*> (&c) != nullptr
        || dynamic_cast<juce::Button*> (&c) != nullptr || labelWithText (c);
}

/** The text controls shown under `root`, inside the window. */
void collectShownText (juce::Component& root, juce::Component& window, std::vector<juce::Component*>& found)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;
        const auto inWindow = window.getLocalArea (child, child->getLocalBounds().toFloat());
        if (! inWindow.intersects (window.getLocalBounds().toFloat()))
            continue;
        if (showsText (*child) && child->getWidth() > 0 && child->getHeight() > 0)
            found.push_back (child);
        collectShownText (*child, window, found);
    }
}

/** The strongest ink the control's own paint puts outside its box, painted at
    `scale` device pixels per unit; the pixel row next to the box is left to
    antialiasing. */
float inkOutsideBox (juce::Component& control, float scale)
{
    constexpr int margin = 12;
    const auto box = juce::Rectangle<float> ((float) control.getWidth(), (float) control.getHeight());
    const auto canvas = box.expanded ((float) margin).transformedBy (juce::AffineTransform::scale (scale))
                            .getSmallestIntegerContainer();
    juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation ((float) margin, (float) margin).scaled (scale));
        static_cast<juce::Component&> (control).paint (g);
    }

    const auto inside = box.translated ((float) margin, (float) margin)
                            .transformedBy (juce::AffineTransform::scale (scale))
                            .expanded (1.0f);
    float strongest = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! inside.contains ((float) x + 0.5f, (float) y + 0.5f))
                strongest = std::max (strongest, image.getPixelAt (x, y).getFloatAlpha());
    return strongest;
}

/** A control painted by its own look at `scale` device pixels per unit, its
    box starting on a whole device pixel `margin` pixels into the canvas, so
    that its frame covers whole pixel columns on the left. */
juce::Image paintAligned (juce::Component& control, float scale, int margin)
{
    const auto size = juce::Rectangle<float> ((float) control.getWidth(), (float) control.getHeight()) * scale;
    juce::Image image (juce::Image::ARGB, (int) std::ceil (size.getWidth()) + 2 * margin,
                       (int) std::ceil (size.getHeight()) + 2 * margin, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale).translated ((float) margin, (float) margin));
    static_cast<juce::Component&> (control).paint (g);
    return image;
}

float channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getFloatRed() - b.getFloatRed()), std::abs (a.getFloatGreen() - b.getFloatGreen()),
                       std::abs (a.getFloatBlue() - b.getFloatBlue()), std::abs (a.getFloatAlpha() - b.getFloatAlpha()) });
}

/** How far the colours of pixel column `x` stray from its first pixel over
    rows `rows`. */
float columnSpread (const juce::Image& image, int x, juce::Range<int> rows)
{
    const auto first = image.getPixelAt (x, rows.getStart());
    float spread = 0.0f;
    for (int y = rows.getStart(); y < rows.getEnd(); ++y)
        spread = std::max (spread, channelDistance (image.getPixelAt (x, y), first));
    return spread;
}

/** For a control whose box is framed (its outermost pixel columns carry
    solid ink along the middle of its height), how far the colours stray along
    the first whole pixel column inside the frame's hairline on either side;
    nullopt for a control without a frame. That column shows only the fill
    unless the text runs into the frame, which the eye reads as lettering cut
    off (the last letter merges with the frame). */
std::optional<float> textAgainstFrame (juce::Component& control, float scale)
{
    constexpr int margin = 4;
    const auto image = paintAligned (control, scale, margin);
    const float boxWidth = (float) control.getWidth() * scale;
    const int width = (int) std::floor (boxWidth);
    const int height = (int) std::floor ((float) control.getHeight() * scale);
    const juce::Range<int> middle (margin + height / 4, margin + height - height / 4);
    if (width < 8 || middle.getLength() < 2)
        return std::nullopt;

    const auto solid = [&] (int x)
    {
        for (int y = middle.getStart(); y < middle.getEnd(); ++y)
            if (image.getPixelAt (x, y).getFloatAlpha() < 0.9f)
                return false;
        return true;
    };
    if (! solid (margin) || ! solid (margin + width - 1))
        return std::nullopt;

    // The hairline is a whole number of device pixels; on the right the box
    // may end part way through a pixel.
    const float framePixels = std::round (vornith::wireframe::hairlineWidthAtScale (scale) * scale);
    const int left = margin + (int) framePixels;
    const int right = margin + (int) std::floor (boxWidth - framePixels + 0.01f) - 1;
    return std::max (columnSpread (image, left, middle), columnSpread (image, right, middle));
}

std::string describe (juce::Component& c)
{
    std::ostringstream out;
    out << typeid (c).name() << " " << c.getComponentID() << " '" << c.getName() << "'";
    if (auto* button = dynamic_cast<juce::Button*> (&c))
        out << " \"" << button->getButtonText() << "\"";
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        out << " \"" << label->getText() << "\"";
    out << " " << c.getBounds().toString();
    return out.str();
}

TEST_F (EditorShell, NoTextOfThePagesOrTheChromeFallsOutsideItsBox)
{
    const char* pages[] { "synth", "effects", "matrix", "routing" };
    for (const int width : { 768, 1210, 2304 })
        for (int page = 0; page < 4; ++page)
        {
            SCOPED_TRACE (std::string (pages[page]) + " at " + std::to_string (width));
            processor.setViewStateWord (viewWord (page, 0, 0, width));
            open();
            ASSERT_EQ (editor->getWidth(), width);

            std::vector<juce::Component*> shown;
            collectShownText (*editor, *editor, shown);
            EXPECT_GT (shown.size(), 8u) << "the page shows its controls";
            for (auto* control : shown)
            {
                const auto inWindow = editor->getLocalArea (control, control->getLocalBounds().toFloat());
                const float scale = inWindow.getWidth() / (float) control->getWidth();
                EXPECT_LT (inkOutsideBox (*control, scale), 0.3f) << describe (*control);
                if (const auto spread = textAgainstFrame (*control, scale))
                {
                    EXPECT_LT (*spread, 0.12f) << "text runs into the frame of " << describe (*control);
                }
            }
            editor.reset();
        }
}

TEST_F (EditorShell, TheLightCpuCaptionStaysOnOneLineAtEverySize)
{
    for (const int width : { 768, 1210, 2304 })
    {
        processor.setViewStateWord (viewWord (0, 0, 0, width));
        open();
        EXPECT_TRUE (vornith::ui::LightCpuButton::captionFitsOnOneLine (editor->getChrome().lightCpu.getWidth()))
            << width;
        editor.reset();
    }
}
} // namespace
