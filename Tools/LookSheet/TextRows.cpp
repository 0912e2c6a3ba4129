/*
 * Queues the text specimens of the sheet as rows whose lambdas run later, when the sheet is
 * rendered. Because of that delay the lambdas capture fonts, flags and strings by value; a
 * reference to a local of the adding function would dangle by then. Each lambda works on its own
 * copy of the row area and slices boxes off its left edge, outlining a box before the text goes
 * in, so that misplaced or overflowing text shows against the frame. Rows appear on the sheet in
 * the order they are added.
 */
#include "Sheet.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Look/TextPaths.h"

namespace quarmelo::looksheet
{
namespace
{
const juce::Colour ink (0xFF181818u);

using Builder = std::function<juce::Path (const juce::String&, juce::Rectangle<float>)>;

// Draws each text in a box of its own, side by side, the boxes outlined.
void boxes (juce::Graphics& g, juce::Rectangle<float> area, const juce::StringArray& texts, float boxWidth,
            const Builder& build)
{
    // The slices come off a by-value copy, so the caller's area stays whole. A row has 900 - 180 -
    // 12 = 708 units to share out; removeFromLeft stops at what is left, so texts beyond that
    // would get empty boxes.
    for (const auto& text : texts)
    {
        const auto box = area.removeFromLeft (boxWidth).reduced (4.0f, 0.0f);
        outlineArea (g, box);
        // outlineArea leaves its light grey as the current colour, so the ink has to be set after
        // it, for every box.
        g.setColour (ink);
        g.fillPath (build (text, box));
    }
}

void addFaceRows (Sheet& sheet)
{
    const char* faceNames[] { "printed face", "screen face", "brand face" };

    // The loop index is both the position in faceNames and the face number given to artworkFont,
    // so the names must stay in the order of those numbers.
    for (int face = 0; face < 3; ++face)
        sheet.add ({ juce::String (faceNames[face]) + " 9 / 14 / 24", 34.0f, [face] (juce::Graphics& g, auto area) {
                        for (const float size : { 9.0f, 14.0f, 24.0f })
                        {
                            // The slot grows with the font size so the same text has room at each:
                            // 121, 166 and 256 units, 543 in all, which fits the row's 708.
                            const auto box = area.removeFromLeft (size * 9.0f + 40.0f).reduced (4.0f, 0.0f);
                            outlineArea (g, box);
                            g.setColour (ink);
                            // Draws straight into the graphics context, unlike the menu text
                            // below, which comes back as a path and is filled here.
                            vornith::ui::drawArtworkText (g, "Wavetable 42", vornith::ui::artworkFont (size, face), box,
                                                          juce::Justification::centredLeft, 1.0f);
                        }
                    } });

    for (const bool medium : { false, true })
        sheet.add ({ medium ? "menu medium 7 / 9 / 14" : "menu regular 7 / 9 / 14", 26.0f, [medium] (juce::Graphics& g, auto area) {
                        for (const float size : { 7.0f, 9.0f, 14.0f })
                        {
                            // Three slots of 200 units; the inset of 4 on both sides leaves boxes
                            // 192 wide with 8 between neighbours.
                            const auto box = area.removeFromLeft (200.0f).reduced (4.0f, 0.0f);
                            outlineArea (g, box);
                            g.setColour (ink);
                            g.fillPath (vornith::ui::menuTextPath ("Load Preset... 1/4", vornith::ui::menuFont (size, medium),
                                                                   box, juce::Justification::centredLeft));
                        }
                    } });
}

void addPlacementRows (Sheet& sheet)
{
    const auto font = vornith::ui::menuFont (9.0f, false);

    sheet.add ({ "menu text: left, centre, right", 24.0f, [font] (juce::Graphics& g, auto area) {
                    for (const auto justification : { juce::Justification::centredLeft, juce::Justification::centred,
                                                      juce::Justification::centredRight })
                    {
                        const auto box = area.removeFromLeft (220.0f).reduced (4.0f, 0.0f);
                        outlineArea (g, box);
                        g.setColour (ink);
                        g.fillPath (vornith::ui::menuTextPath ("Gate", font, box, justification));
                    }
                } });

    sheet.add ({ "ellipsized to the box", 24.0f, [font] (juce::Graphics& g, auto area) {
                    for (const float width : { 160.0f, 90.0f, 50.0f, 22.0f, 10.0f })
                    {
                        // Here the box must have exactly the listed width, so the slot is made 16
                        // wider and the box cut to size and moved in by 4, instead of being
                        // reduced. For 50 the slot is 66 and the box runs from 4 to 54. The five
                        // slots take 412 units.
                        const auto box = area.removeFromLeft (width + 16.0f).withWidth (width).translated (4.0f, 0.0f);
                        outlineArea (g, box);
                        g.setColour (ink);
                        g.fillPath (vornith::ui::menuTextPath ("Filter envelope amount", font, box,
                                                               juce::Justification::centredLeft));
                    }
                } });
}

void addArtworkRows (Sheet& sheet)
{
    const auto printed = vornith::ui::artworkFont (9.0f, vornith::ui::printedFace);

    sheet.add ({ "tracking 1, 1.08, 1.3", 24.0f, [printed] (juce::Graphics& g, auto area) {
                    for (const float tracking : { 1.0f, 1.08f, 1.3f })
                    {
                        const auto box = area.removeFromLeft (220.0f).reduced (4.0f, 0.0f);
                        outlineArea (g, box);
                        g.setColour (ink);
                        // Text, font, box size and justification are the same in all three boxes,
                        // so any difference between them comes from the tracking value.
                        vornith::ui::drawArtworkText (g, "RESONANCE", printed, box, juce::Justification::centred, tracking);
                    }
                } });

    sheet.add ({ "fitted: caps, descenders, lower case, narrow", 28.0f, [printed] (juce::Graphics& g, auto area) {
                    boxes (g, area, { "CUTOFF", "Gqy", "ace", "DRIFT RATE" }, 150.0f, [printed] (const auto& text, auto box) {
                        // Only the area handed to the builder shrinks; the outline was already
                        // drawn around the full box. That box is 142 wide, so the text is fitted
                        // to the middle 40 units with 51 free on either side.
                        if (text == "DRIFT RATE")
                            box = box.withSizeKeepingCentre (40.0f, box.getHeight());
                        return vornith::ui::artworkTextPath (text, printed, box, juce::Justification::centred, 1.0f);
                    });
                } });

    const auto screen = vornith::ui::artworkFont (11.0f, vornith::ui::screenFace);
    sheet.add ({ "fixed baseline read-outs", 28.0f, [screen] (juce::Graphics& g, auto area) {
                    // The texts mix glyphs with and without descenders, so a baseline that moved
                    // with the glyph shapes would show as a step from one box to the next.
                    boxes (g, area, { "42", "ABC", "gap", "", "-12.5 dB" }, 120.0f, [screen] (const auto& text, auto box) {
                        return vornith::wireframe::QuarmeloLookAndFeel::fixedCapTextPath (text, screen, box,
                                                                                          juce::Justification::centred);
                    });
                } });

    sheet.add ({ "fixed baseline, condensed", 28.0f, [screen] (juce::Graphics& g, auto area) {
                    // Same font and builder as the row above, but ten digits must share a box of
                    // 60 - 8 = 52 units, which puts the width limit to the test.
                    boxes (g, area, { "1234567890" }, 60.0f, [screen] (const auto& text, auto box) {
                        return vornith::wireframe::QuarmeloLookAndFeel::fixedCapTextPath (text, screen, box,
                                                                                          juce::Justification::centred);
                    });
                } });
}

void addSymbolRows (Sheet& sheet)
{
    // The literal holds UTF-8 bytes, so it goes through fromUTF8; the plain juce::String
    // constructor expects ASCII.
    const auto symbols = juce::String::fromUTF8 ("\xe2\x98\xb0  \xe2\x97\x80 \xe2\x96\xb6  LFO 1 \xe2\x96\xbe  \xe2\x80\x94 \xe2\x80\xa6 \xc3\x97");

    sheet.add ({ "symbols: printed, screen, menu", 28.0f, [symbols] (juce::Graphics& g, auto area) {
                    // The fonts are made inside the lambda, at each render, and one string is set
                    // in all three. Slots of 230 take 690 of the 708 units, so a wider slot or a
                    // fourth font would not fit.
                    for (const auto& font : { vornith::ui::artworkFont (11.0f, vornith::ui::printedFace),
                                              vornith::ui::artworkFont (11.0f, vornith::ui::screenFace),
                                              vornith::ui::menuFont (11.0f, false) })
                    {
                        const auto box = area.removeFromLeft (230.0f).reduced (4.0f, 0.0f);
                        outlineArea (g, box);
                        g.setColour (ink);
                        // The menu text builder is used for the two artwork fonts as well, so the
                        // three boxes differ by font alone.
                        g.fillPath (vornith::ui::menuTextPath (symbols, font, box, juce::Justification::centred));
                    }
                } });
}
} // namespace

void addTextRows (Sheet& sheet)
{
    addFaceRows (sheet);
    addPlacementRows (sheet);
    addArtworkRows (sheet);
    addSymbolRows (sheet);
}
} // namespace quarmelo::looksheet
