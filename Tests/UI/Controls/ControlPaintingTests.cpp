// What the knob and the value field draw beyond the look's own operations:
// the drop highlight and the value field's text in the dark editors.

#include "ControlRig.h"

#include "UI/Controls/ModDragPayload.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::ControlRig;

// Paints the component with its children into an image of its own size, so bounds must be set
// beforehand. The image starts fully transparent, which lets a test read alpha 0 as nothing drawn
// there. The software image type keeps the pixels in ordinary memory.
juce::Image pictureOf (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// Counts nearly opaque pixels whose red, green and blue each lie within the tolerance. For the ink
// 0xEEE9DF and a tolerance of 6, red may run from 232 to 244. Transparent pixels are left out
// whatever their colour.
int pixelsNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() > 200 && std::abs (p.getRed() - colour.getRed()) <= tolerance
                && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    return count;
}

TEST (ControlPainting, AKnobUnderADraggedSourceIsOutlined)
{
    ControlRig rig;
    vornith::ui::ParameterRotary knob (rig.environment, ControlRig::control ("filter.frequency"));
    knob.setBounds (0, 0, 96, 48); // wider than the knob, so its edges are bare
    const juce::DragAndDropTarget::SourceDetails details { vornith::ui::moddrag::makePayload (1, -1), nullptr, {} };

    // Three pictures of the same knob, before, during and after the hover, so the last can be
    // compared with the first to show that leaving removes the outline.
    const auto plain = pictureOf (knob);
    knob.itemDragEnter (details);
    const auto hovered = pictureOf (knob);
    knob.itemDragExit (details);
    const auto left = pictureOf (knob);

    // The outline runs 1 px inside the edge, half-way down the left side.
    EXPECT_EQ (hovered.getPixelAt (1, 24).getAlpha(), 255);
    EXPECT_LT (hovered.getPixelAt (1, 24).getBrightness(), 0.1f);
    // The pixel must be bare without a drag, otherwise the opaque one above could belong to the
    // knob itself.
    EXPECT_EQ (plain.getPixelAt (1, 24).getAlpha(), 0);
    EXPECT_EQ (left.getPixelAt (1, 24), plain.getPixelAt (1, 24));
}

TEST (ControlPainting, OnADarkEditorTheFieldTextIsLightAndFadesWhenDisabled)
{
    ControlRig rig;
    juce::Component darkEditor;
    // The mark sits on the parent, not on the field. The field is built before it has a parent, so
    // it cannot settle its colours in its constructor.
    darkEditor.getProperties().set ("quarmelo.dark.editor", true);
    darkEditor.setBounds (0, 0, 120, 24);
    vornith::ui044::ParameterValue field (rig.environment, ControlRig::control ("amp.sustain"), "S");
    darkEditor.addAndMakeVisible (field);
    field.setBounds (0, 0, 120, 24);

    const juce::Colour ink { 0xFFEEE9DFu };
    // Asks for a handful of matching pixels instead of an exact picture, because glyph shapes and
    // their smoothed edges depend on the font.
    EXPECT_GT (pixelsNear (pictureOf (field), ink, 6), 5);

    field.setEnabled (false);
    EXPECT_EQ (pixelsNear (pictureOf (field), ink, 6), 0);

    darkEditor.getProperties().set ("quarmelo.dark.editor", false);
    // Enabled again, so the missing light ink now comes from the changed property and not from the
    // fading.
    field.setEnabled (true);
    EXPECT_EQ (pixelsNear (pictureOf (field), ink, 6), 0);
}
} // namespace
