// The instrument look's wireframe operations on the sheet: knobs and rings,
// switches, panels, tabs, keys, meters, captions and segmented read-outs.

#include "Sheet.h"

#include "UI/Look/QuarmeloLookAndFeel.h"

#include <memory>

namespace quarmelo::looksheet
{
namespace
{
using vornith::wireframe::ModRingArc;
using vornith::wireframe::QuarmeloLookAndFeel;

using Look = std::shared_ptr<QuarmeloLookAndFeel>;

// Takes `width` off the left of `area` and returns it less a margin of 4 at the sides and 2 above
// and below. The caller's area shrinks, so each call moves on to the right: 62 in a row 58 high
// gives 54 x 54.
juce::Rectangle<float> nextCell (juce::Rectangle<float>& area, float width)
{
    return area.removeFromLeft (width).reduced (4.0f, 2.0f);
}

// Each painter captures the shared pointer by value, so the look stays alive for as long as a
// painter does, even after addControlRows has returned.
void addKnobRows (Sheet& sheet, const Look& look)
{
    sheet.add ({ "knobs: positions, detents, disabled", 58.0f, [look] (juce::Graphics& g, auto area) {
                    // -0.2 lies below the 0 to 1 that the other positions span, so the row also
                    // shows how a position out of range is drawn.
                    for (const float position : { -0.2f, 0.0f, 0.25f, 0.5f, 1.0f })
                        look->drawRotary (g, nextCell (area, 62.0f).withSizeKeepingCentre (42.0f, 42.0f), { position, 0, true, false });
                    // The second number is what differs here: 5 and then 2 detents, where the
                    // other knobs pass 0.
                    look->drawRotary (g, nextCell (area, 62.0f).withSizeKeepingCentre (42.0f, 42.0f), { 0.5f, 5, true, false });
                    look->drawRotary (g, nextCell (area, 62.0f).withSizeKeepingCentre (42.0f, 42.0f), { 0.0f, 2, true, false });
                    // The third value is false for this knob alone, which makes it the disabled
                    // one.
                    look->drawRotary (g, nextCell (area, 62.0f).withSizeKeepingCentre (42.0f, 42.0f), { 0.7f, 0, false, false });
                    for (const float size : { 24.0f, 32.0f })
                        look->drawRotary (g, nextCell (area, 50.0f).withSizeKeepingCentre (size, size), { 0.3f, 0, true, false });
                } });

    sheet.add ({ "rings: uni up, uni down, bi, hovered, marker, badges", 66.0f, [look] (juce::Graphics& g, auto area) {
                    // Draws the knob first and the ring over it, in the same cell and with the
                    // same value, so the two agree. It captures by reference, which is fine
                    // because it is called only during this painting.
                    auto ring = [&] (ModRingArc arc) {
                        const auto cell = nextCell (area, 72.0f).withSizeKeepingCentre (40.0f, 40.0f).translated (4.0f, 6.0f);
                        look->drawRotary (g, cell, { arc.value, 0, true, false });
                        look->drawModulationRing (g, cell, arc);
                    };
                    // These three follow the title: uni up, uni down, bi. The sign of the second
                    // number turns the arc round, and the last number, 1 instead of 0, makes it
                    // bi. The second and third differ in nothing else, so they can be compared
                    // directly.
                    ring ({ 0.8f, 0.5f, 0.0f, 0 });
                    ring ({ 0.8f, -0.5f, 0.0f, 0 });
                    ring ({ 0.8f, -0.5f, 0.0f, 1 });
                    // The braces fill the leading fields only; flags such as `hovered` are set by
                    // name afterwards.
                    ModRingArc hovered { 0.4f, 0.3f, 0.0f, 0 };
                    hovered.hovered = true;
                    ring (hovered);
                    ModRingArc marked { 0.5f, 0.0f, 0.72f, 0 };
                    marked.assigned = true;
                    ring (marked);
                    // 12 tries a badge with two digits, next to 1 and 3 with one.
                    for (const int routes : { 1, 3, 12 })
                    {
                        ModRingArc badged { 0.3f, 0.25f, 0.45f, 1 };
                        badged.assigned = true;
                        badged.extraRoutes = routes;
                        ring (badged);
                    }
                } });
}

void addPanelRows (Sheet& sheet, const Look& look)
{
    sheet.add ({ "switches, bypass buttons", 36.0f, [look] (juce::Graphics& g, auto area) {
                    // Pairs of on and enabled: off, on, and on but disabled.
                    for (const auto& [on, enabled] : { std::pair { false, true }, std::pair { true, true }, std::pair { true, false } })
                        look->drawSwitch (g, nextCell (area, 60.0f).withSizeKeepingCentre (40.0f, 18.0f), on, enabled);
                    // The third value is pressed, tried only on a button that is on and enabled.
                    for (const auto& [on, enabled, pressed] : { std::tuple { false, true, false }, std::tuple { true, true, false },
                                                               std::tuple { true, true, true }, std::tuple { true, false, false } })
                        look->drawBypassButton (g, nextCell (area, 46.0f), on, enabled, pressed);
                } });

    sheet.add ({ "glass panels, drag handles, meters", 50.0f, [look] (juce::Graphics& g, auto area) {
                    // Each of the next two panels differs from this one in a single argument: the
                    // second in the number, the third in the flag. A difference on the sheet can
                    // so be traced to one of them.
                    look->drawGlassPanel (g, nextCell (area, 90.0f), 3.0f, true);
                    look->drawGlassPanel (g, nextCell (area, 90.0f), 10.0f, true);
                    look->drawGlassPanel (g, nextCell (area, 90.0f), 3.0f, false);
                    look->drawDragHandle (g, nextCell (area, 30.0f), true);
                    look->drawDragHandle (g, nextCell (area, 30.0f), false);
                    // Both ends of the range are included, so an empty and a full bar can be
                    // checked.
                    for (const float level : { 0.0f, 0.3f, 0.7f, 1.0f })
                        look->drawMeterBar (g, nextCell (area, 24.0f), level);
                } });

    sheet.add ({ "tabs: selected, disabled, empty", 30.0f, [look] (juce::Graphics& g, auto area) {
                    // The number after the labels is the selected index, counted from 0: "LP"
                    // here, "OSC 3" with 2 in the next call.
                    look->drawTab (g, nextCell (area, 150.0f), { "LP", "BP", "HP" }, 0, true);
                    look->drawTab (g, nextCell (area, 200.0f), { "OSC 1", "OSC 2", "OSC 3" }, 2, true);
                    look->drawTab (g, nextCell (area, 150.0f), { "POLY", "MONO" }, 1, false);
                    // No labels at all, so index 0 names no tab; this is the edge case of an empty
                    // list.
                    look->drawTab (g, nextCell (area, 80.0f), {}, 0, true);
                } });

    sheet.add ({ "keys: white, black, pressed, right edge", 64.0f, [look] (juce::Graphics& g, auto area) {
                    // Seven white keys of 22 make 154. The row of 64 less 2 above and below leaves
                    // them 60 high.
                    const auto keys = area.reduced (0.0f, 2.0f).withWidth (7.0f * 22.0f);
                    const bool pressedWhite[7] { false, false, true, false, false, false, false };
                    // Only the last key, i == 6, passes true at the end, for the right edge of the
                    // keyboard.
                    for (int i = 0; i < 7; ++i)
                        look->drawKeyboardKey (g, keys.withX (keys.getX() + (float) i * 22.0f).withWidth (22.0f), false,
                                               pressedWhite[i], i == 6);
                    // Black keys come after the white ones so that they lie on top. Indices 2 and
                    // 6 are left out, as E and B have no black key to their right. An offset of 15
                    // and a width of 14 span 15 to 29, centred on the boundary between two white
                    // keys at 22; the height is 0.6 * 60 = 36.
                    for (const int i : { 0, 1, 3, 4, 5 })
                        look->drawKeyboardKey (g, { keys.getX() + (float) i * 22.0f + 15.0f, keys.getY(), 14.0f, keys.getHeight() * 0.6f },
                                               true, i == 3, false);
                } });

    sheet.add ({ "icons and screen glyphs", 30.0f, [look] (juce::Graphics& g, auto area) {
                    juce::Path star;
                    star.addStar ({}, 5, 4.0f, 10.0f);
                    juce::Path wave;
                    wave.startNewSubPath (0.0f, 5.0f);
                    // The control point at -5 pulls the curve up to y = 0 halfway, and the one at
                    // 15 pulls the next half down to 10. The wave so spans 20 x 10 in units of its
                    // own, with no regard to the cell.
                    wave.quadraticTo (5.0f, -5.0f, 10.0f, 5.0f);
                    wave.quadraticTo (15.0f, 15.0f, 20.0f, 5.0f);
                    look->drawIcon (g, wave, nextCell (area, 40.0f), true);
                    look->drawIcon (g, wave, nextCell (area, 40.0f), false);
                    look->drawScreenGlyph (g, star, nextCell (area, 40.0f), true);
                    look->drawScreenGlyph (g, star, nextCell (area, 40.0f), false);
                } });
}

void addCaptionRows (Sheet& sheet, const Look& look)
{
    sheet.add ({ "engraved captions 9 / 12, faded, brand", 30.0f, [look] (juce::Graphics& g, auto area) {
                    // "DELAY" appears at 12 and at 9, so the two sizes can be compared on the same
                    // word.
                    const std::pair<const char*, float> captions[] { { "CUTOFF", 9.0f }, { "RESONANCE", 9.0f }, { "PREDELAY", 9.0f },
                                                                    { "FILTER 1", 12.0f }, { "DELAY", 12.0f }, { "DELAY", 9.0f } };
                    for (const auto& [text, size] : captions)
                    {
                        const auto cell = nextCell (area, 78.0f);
                        // The outline marks the very cell the text is centred in, so text that is
                        // off centre or too wide shows.
                        outlineArea (g, cell);
                        look->drawEngravedText (g, text, cell.toNearestInt(), size, 1.0f, 1.0f, juce::Justification::centred);
                    }
                    // The 0.45 in place of 1.0 is the fade the title speaks of.
                    look->drawEngravedText (g, "MASTER", nextCell (area, 70.0f).toNearestInt(), 12.0f, 1.0f, 0.45f, juce::Justification::centred);
                    look->drawEngravedText (g, "QUARMELO", area.toNearestInt(), 9.0f, 1.0f, 1.0f, juce::Justification::centred);
                } });

    sheet.add ({ "segment read-outs", 30.0f, [look] (juce::Graphics& g, auto area) {
                    // The literal is split before "3.0 DB" because a hex escape takes in every hex
                    // digit after it: joined up, the 3 would become part of \x92.
                    const char* texts[] { "SAW", "12.5 HZ", "\xe2\x88\x92" "3.0 DB", "LFO 1 \xe2\x96\xbe", "\xc3\x97",
                                          "50%", "PING-PONG", "L:R 'A'", "#\xc3\x84?", "1" };
                    for (const auto* text : texts)
                    {
                        const auto cell = nextCell (area, 64.0f);
                        outlineArea (g, cell);
                        // The texts hold UTF-8 bytes, which juce::String's plain constructor does
                        // not expect, so they go through fromUTF8.
                        look->drawDisplayText (g, juce::String::fromUTF8 (text), cell.toNearestInt(), 8.0f, 1.0f, 1.0f,
                                               juce::Justification::centred);
                    }
                } });

    sheet.add ({ "segment read-outs: every character", 24.0f, [look] (juce::Graphics& g, auto area) {
                    // One string across the whole row, aligned left, so a glyph changed by mistake
                    // stands out among its neighbours.
                    look->drawDisplayText (g, juce::String::fromUTF8 ("0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ -_/\\()+=?! .,:'*%\xc2\xb7\xe2\x80\xa6"),
                                           area.toNearestInt(), 8.0f, 1.0f, 1.0f, juce::Justification::centredLeft);
                } });
}
} // namespace

void addControlRows (Sheet& sheet)
{
    // One look serves all the rows below. It is shared rather than local because the painters use
    // it after this function has ended.
    const auto look = std::make_shared<QuarmeloLookAndFeel>();
    addKnobRows (sheet, look);
    addPanelRows (sheet, look);
    addCaptionRows (sheet, look);
}
} // namespace quarmelo::looksheet
