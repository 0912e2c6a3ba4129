// The source palette: chip clicks and drags, the macro captions, the
// KEYTRACK CENTER field, the utility envelope action and the macro knobs'
// look with and without pictures.

#include "MatrixRig.h"
#include "SyntheticMouse.h"

#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Panels/EditorAction.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::MatrixRig;
using quarmelo::test::SyntheticMouse;
using Call = quarmelo::test::RecordingModel;

/** The middle of chip `chip` on the palette. */
juce::Point<float> chipCentre (const vornith::ui::ModSourcePalette& palette, int chip)
{
    // The chip table is in the layout's coordinates, so the rectangle is converted to the
    // palette's own before its centre can serve as a mouse position. The argument is an index into
    // that table, not a source number.
    return palette.toPaletteLocal (vornith::modmatrix::paletteChips[(std::size_t) chip]).getCentre().toFloat();
}

// Chip indices start at 0 and the sources they select are one higher here: chip 2 gives source 3
// and chip 16 gives source 17. The second click on chip 2 finds its source already selected and
// adds no entry.
TEST (MatrixPalette, AChipClickSelectsItsSourceOnce)
{
    MatrixRig m;
    auto& palette = m.palette();
    EXPECT_EQ (palette.getComponentID(), "mod.matrix.palette");
    SyntheticMouse mouse (palette);
    mouse.click (chipCentre (palette, 2)); // AMP ENV
    EXPECT_EQ (m.page->getSelectedSource(), 3);
    mouse.click (chipCentre (palette, 2));
    EXPECT_EQ (m.selected, (std::vector<int> { 3 }));

    mouse.click (chipCentre (palette, 16)); // LFO 3, at the foot
    EXPECT_EQ (m.selected, (std::vector<int> { 3, 17 }));
}

TEST (MatrixPalette, ReleasingOnAnotherChipSelectsNothing)
{
    MatrixRig m;
    auto& palette = m.palette();
    SyntheticMouse mouse (palette);
    const auto from = chipCentre (palette, 0), to = chipCentre (palette, 1);
    // A release point far from the press, reached without a drag event.
    mouse.press (from);
    // The event goes straight to mouseUp, so no drag has been started and the palette has to
    // compare the release point with the pressed chip by itself.
    palette.mouseUp (mouse.event (to, false));
    EXPECT_TRUE (m.selected.empty());
}

// The limit is exclusive: an offset of exactly 3 is still a click in the making, and 4 starts the
// drag.
TEST (MatrixPalette, ADragStartsAfterMoreThanThreeUnits)
{
    MatrixRig m;
    auto& palette = m.palette();
    SyntheticMouse mouse (palette);
    mouse.press (chipCentre (palette, 0));
    mouse.dragTo (3.0f, 0.0f);
    EXPECT_FALSE (palette.isDragStarted());
    mouse.dragTo (4.0f, 0.0f);
    EXPECT_TRUE (palette.isDragStarted());
    // Once a drag has started, the release must not count as a click, so the selection stays at 1,
    // where the page opened.
    mouse.release();
    EXPECT_TRUE (m.selected.empty());
    EXPECT_EQ (m.page->getSelectedSource(), 1);
}

// The caption at index 1 selects source 12. Its bounds are compared with the shared layout table,
// so the caption and the table cannot drift apart unnoticed.
TEST (MatrixPalette, MacroCaptionsSelectTheMacroSources)
{
    MatrixRig m;
    auto& caption = m.palette().getMacroCaption (1);
    EXPECT_EQ (caption.getBounds(), m.palette().toPaletteLocal (vornith::modmatrix::macroLabels[1]));
    SyntheticMouse (caption).click ({ 10.0f, 10.0f });
    EXPECT_EQ (m.selected, (std::vector<int> { 12 }));
}

// Positions are relative to the palette. The knobs stand in two rows 112 apart, and each caption
// begins 84 below the top of its knob: 533 + 84 = 617 and 645 + 84 = 729.
TEST (MatrixPalette, ChildrenAtTheProductionHeight)
{
    MatrixRig m;
    auto& palette = m.palette();
    EXPECT_EQ (palette.getKeytrackCenter().getBounds(), juce::Rectangle<int> (16, 428, 216, 35));
    EXPECT_EQ (palette.getUtilityAction().getBounds(), juce::Rectangle<int> (16, 814, 216, 40));
    EXPECT_EQ (palette.getUtilityAction().getComponentID(), "mod.matrix.utility.editor");
    EXPECT_EQ (palette.getUtilityAction().label, "EDIT UTILITY ENVELOPE");
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = palette.getMacroKnob (i);
        EXPECT_EQ (knob.getComponentID(), "macro" + juce::String (i + 1) + ".value");
        // The macro look reads this property to choose a picture, so it must match the knob's
        // place from 0 to 3, while the component ID counts from 1.
        EXPECT_EQ ((int) knob.getProperties()["matrix.macro.index"], i);
        EXPECT_EQ (knob.getWidth(), 80);
        EXPECT_EQ (knob.getY(), i < 2 ? 533 : 645);
        EXPECT_EQ (palette.getMacroCaption (i).getY(), i < 2 ? 617 : 729);
    }
}

// The palette opens nothing itself; the click has to arrive as exactly one request through the
// page.
TEST (MatrixPalette, TheUtilityActionAsksThePage)
{
    MatrixRig m;
    SyntheticMouse (m.palette().getUtilityAction()).click ({ 20.0f, 10.0f });
    EXPECT_EQ (m.utilityRequests, 1);
}

// The whole drag must be framed as one gesture: begin is the first call the model records and end
// the last. The values sent between them are not checked here.
TEST (MatrixPalette, TheKeytrackCenterFieldEditsItsControl)
{
    MatrixRig m;
    auto& field = m.palette().getKeytrackCenter();
    EXPECT_EQ (field.getComponentID(), "keytrack.center");
    SyntheticMouse mouse (field);
    mouse.press ({ 100.0f, 15.0f });
    mouse.dragTo (0.0f, -40.0f);
    mouse.release();
    const auto keytrack = Call::controlOf ("keytrack.center");
    ASSERT_FALSE (m.rig.model.calls.empty());
    EXPECT_EQ (m.rig.model.calls.front(), Call::begin ((int) keytrack));
    EXPECT_EQ (m.rig.model.calls.back(), Call::end ((int) keytrack));
}

/** A fall-back look that counts the vector knobs it is asked to draw. */
struct CountingLook : juce::LookAndFeel_V4
{
    // Paints nothing, so any colour found on the canvas must have come from a picture.
    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override { ++drawn; }
    int drawn = 0;
};

// Walks one look through its three states on the same canvas. The fall-back count shows when the
// vector knob was drawn, and the list of requests shows when a picture was asked for.
TEST (MatrixMacroLook, PicturesWhenLoadedVectorsWithoutNothingWhilePending)
{
    // Declared before the look that draws through it, so it is destroyed after it.
    CountingLook fallback;
    vornith::ui::ModSourcePalette::MacroLook look (fallback);
    juce::Slider knob;
    knob.getProperties().set ("matrix.macro.index", 2);
    juce::Image canvas (juce::Image::ARGB, 80, 80, true);
    juce::Graphics g (canvas);

    look.drawRotarySlider (g, 0, 0, 80, 80, 0.5f, 0.0f, 1.0f, knob);
    EXPECT_EQ (fallback.drawn, 1);

    // While pending, neither drawing is used: the count stays at 1, which avoids showing a vector
    // knob that a picture would replace moments later.
    look.setPending (true);
    look.drawRotarySlider (g, 0, 0, 80, 80, 0.5f, 0.0f, 1.0f, knob);
    EXPECT_EQ (fallback.drawn, 1);

    juce::Image frame (juce::Image::ARGB, 8, 8, true);
    frame.clear (frame.getBounds(), juce::Colours::red);
    std::vector<std::pair<int, float>> asked;
    // The callback hands out a pointer to an image the test owns, so the frame has to live as long
    // as the look may draw with it.
    look.setArtwork ([&] (int index, float position) -> const juce::Image*
    {
        asked.emplace_back (index, position);
        return &frame;
    });
    look.setPending (false);
    // The position 1.7 is past the end of the travel and must reach the callback as 1.0. The index
    // 2 comes from the property set on the knob.
    look.drawRotarySlider (g, 0, 0, 80, 80, 1.7f, 0.0f, 1.0f, knob);
    EXPECT_EQ (fallback.drawn, 1);
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0], std::make_pair (2, 1.0f));
    EXPECT_EQ (canvas.getPixelAt (40, 40).getARGB(), juce::Colours::red.getARGB());

    // A knob without a macro index keeps the vector drawing.
    juce::Slider other;
    // Artwork is loaded by now, but without the index there is no way to tell which macro's
    // picture to use, so the count rises to 2.
    look.drawRotarySlider (g, 0, 0, 80, 80, 0.5f, 0.0f, 1.0f, other);
    EXPECT_EQ (fallback.drawn, 2);
}
} // namespace
