// The projection object of an effects skin part, one fault per row against a
// sound object, and the drop marker drawn under a grounded pedal's housing.

#include "EffectsSkinWriter.h"
#include "TestFolders.h"

#include "UI/Skin/EffectsProjection.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::EffectsSkinWriter;
using quarmelo::test::jsonObject;
using quarmelo::test::refusalOf;
using quarmelo::test::setKey;
using namespace vornith::skin::native;

// Shared by both halves of the tests, so the numbers in the rows are picked against it: x = 301 is
// just outside the width of 300, and a marker at y = 98 falls below the height of 96.
const juce::Point<int> canvas { 300, 96 };

// Builds the nested form [[x, y], ...] that the quad keys take. Indexing the result with [0] gives
// a single [x, y] pair, which the text corner row uses to mix good pairs with a bad one.
juce::var corners (std::initializer_list<std::pair<double, double>> points)
{
    juce::Array<juce::var> list;

    for (const auto& [x, y] : points)
        list.add (juce::Array<juce::var> { x, y });

    return list;
}

// The base that the rows alter. The rectangles are fixed here so that a row only states what it
// changes; the "sound knob" row shows that the base passes validation unaltered.
juce::var controlOf (const juce::String& sourceId, const juce::String& ref, const juce::StringArray& parameterIds = {})
{
    return EffectsSkinWriter::control (sourceId, ref, { 100, 100, 30, 30 }, { 10.0f, 10.0f, 20.0f, 20.0f },
                                       parameterIds);
}

// Sets nothing but "controls", which is enough for both validateEntries and computeMarkerGeometry
// to accept a sound projection.
juce::var projectionOf (juce::Array<juce::var> controls)
{
    auto projection = jsonObject();
    setKey (projection, "controls", controls);
    return projection;
}

// Takes the keys as pairs so that a row can leave one out, misname one or add one, which a helper
// with fixed parameters could not express.
juce::var presentation (std::initializer_list<std::pair<const char*, juce::var>> keys)
{
    auto object = jsonObject();

    for (const auto& [key, value] : keys)
        setKey (object, key, value);

    return object;
}

// Copying a juce::var that holds an object copies a reference to it, so this writes into the
// caller's object as well. That does no harm while each row passes a freshly built control; a
// control shared between rows would carry the change along.
juce::var withPresentation (juce::var control, const juce::var& look)
{
    setKey (control, "r17Presentation", look);
    return control;
}

juce::var withFrame (juce::var control, int width, int height)
{
    // The nested frame object is shared by reference too, so writing through the looked-up value
    // changes the frame inside control itself.
    setKey (control["frameNativeDocument"], "width", width);
    setKey (control["frameNativeDocument"], "height", height);
    return control;
}

// Wraps one control in a projection and returns the sentence it is refused with. An accepted
// control gives an empty string, which is why sound rows expect "".
juce::String refusalFor (const juce::var& control, bool r17 = true)
{
    return refusalOf ([&] { effects::validateEntries (projectionOf ({ control }), canvas, r17); });
}

// The control is stored as a function, so it is built when its row runs and no row can see
// another's edits. The r17 flag is passed on to validateEntries and decides whether presentation
// metadata is checked.
struct EntryCase
{
    const char* name;
    std::function<juce::var()> control;
    bool r17;
    const char* refusal;
};

// The dimming of 0.4 lies between the two ends, 0 and 1, that have refusal rows below. It must
// stay defined above the table and unmodified, as more than one row attaches this same object.
const juce::var led = presentation ({ { "mode", "live-led" }, { "parameterId", "sat.active" }, { "offOpacity", 0.4 } });

const EntryCase entryCases[] = {
    { "sound knob", [] { return controlOf ("k", "KN-001", { "x.y" }); }, true, "" },
    { "line of width 0 needs no corners",
      [] {
          // A width of 0 is accepted for a line that still has a height of 12, while the knob row
          // below is refused with the very same frame. The corners are removed as well, to show
          // that such a line passes without them.
          auto line = withFrame (controlOf ("l", "LN-001"), 0, 12);
          line.getDynamicObject()->removeProperty ("sourcePlaneQuadFullPixels");
          return line;
      },
      true, "" },
    { "knob of width 0", [] { return withFrame (controlOf ("k", "KN-001"), 0, 12); }, true,
      "FX native control frame is empty" },
    { "line of negative width", [] { return withFrame (controlOf ("l", "LN-001"), -1, 0); }, true,
      "FX native control frame is empty" },
    { "empty source id", [] { return controlOf ("", "KN-001"); }, true, "Duplicate FX projection identity" },
    { "source id not text", [] {
          // A number in place of text gets the same sentence as an empty or repeated id, so the
          // message alone does not tell these three apart.
          auto control = controlOf ("k", "KN-001");
          setKey (control, "sourceId", 7);
          return control;
      }, true, "Duplicate FX projection identity" },
    { "three camera corners", [] {
          auto control = controlOf ("k", "KN-001");
          setKey (control, "sourcePlaneQuadFullPixels", corners ({ { 1, 1 }, { 9, 1 }, { 9, 9 } }));
          return control;
      }, true, "FX control needs measured camera corners" },
    { "corner of text", [] {
          // The list still has four entries, so it gets past the corner count of the row above and
          // fails on the entry that is not a pair.
          auto control = controlOf ("k", "KN-001");
          setKey (control, "sourcePlaneQuadFullPixels",
                  juce::Array<juce::var> { "a", corners ({ { 9, 1 } })[0], corners ({ { 9, 9 } })[0],
                                           corners ({ { 1, 9 } })[0] });
          return control;
      }, true, "Invalid FX camera corner" },
    { "corner outside canvas", [] {
          // Only x = 301 is at fault: the four corners are in order and form a convex quad, so the
          // canvas limit of 300 is what refuses it.
          auto control = controlOf ("k", "KN-001");
          setKey (control, "sourcePlaneQuadFullPixels", corners ({ { 1, 1 }, { 301, 1 }, { 301, 9 }, { 1, 9 } }));
          return control;
      }, true, "Display quad outside canvas" },
    { "crossed corners", [] {
          // The corners of a sound square with two of them swapped. Going round, the turns at
          // successive corners have cross products -64, -64, 64 and 64; the change of sign is what
          // a convex, ordered quad cannot have.
          auto control = controlOf ("k", "KN-001");
          setKey (control, "sourcePlaneQuadFullPixels", corners ({ { 1, 1 }, { 9, 9 }, { 9, 1 }, { 1, 9 } }));
          return control;
      }, true, "Display quad must be convex and ordered" },
    { "live LED", [] { return withPresentation (controlOf ("led", "LED-011", { "sat.active" }), led); }, true, "" },
    { "live LED fully opaque when off", [] {
          return withPresentation (controlOf ("led", "LED-011"),
                                   presentation ({ { "mode", "live-led" }, { "parameterId", "sat.active" },
                                                   { "offOpacity", 1 } }));
      }, true, "R17 LED identity or dimming differs" },
    { "live LED invisible when off", [] {
          return withPresentation (controlOf ("led", "LED-011"),
                                   presentation ({ { "mode", "live-led" }, { "parameterId", "sat.active" },
                                                   { "offOpacity", 0 } }));
      }, true, "R17 LED identity or dimming differs" },
    { "live LED with an extra key", [] {
          return withPresentation (controlOf ("led", "LED-011"),
                                   presentation ({ { "mode", "live-led" }, { "parameterId", "sat.active" },
                                                   { "offOpacity", 0.4 }, { "colour", "red" } }));
      }, true, "R17 LED identity or dimming differs" },
    { "live LED of another engine", [] {
          return withPresentation (controlOf ("led", "LED-012"), led);
      }, true, "R17 LED identity or dimming differs" },
    { "unchecked without presentation metadata", [] {
          // No parameterId, an opacity of 1 and an unknown key, yet it passes because the row's
          // r17 flag is false.
          return withPresentation (controlOf ("led", "LED-011"),
                                   presentation ({ { "mode", "live-led" }, { "offOpacity", 1 }, { "extra", 1 } }));
      }, false, "" },
    { "selector", [] {
          return withPresentation (controlOf ("t", "TAB-021", { "sat.type" }), presentation ({ { "mode", "live-selector" } }));
      }, true, "" },
    { "selector bound to a second id", [] {
          // Ref and mode are those of the accepted selector above; the second parameter id alone
          // causes the refusal.
          return withPresentation (controlOf ("t", "TAB-021", { "sat.type", "sat.drive" }),
                                   presentation ({ { "mode", "live-selector" } }));
      }, true, "R17 selector identity differs" },
    { "selector on a ref that is not one", [] {
          // The parameter and mode match the accepted selector, so the ref is what decides here.
          return withPresentation (controlOf ("t", "TAB-099", { "sat.type" }), presentation ({ { "mode", "live-selector" } }));
      }, true, "R17 selector identity differs" },
    { "baked caption", [] {
          return withPresentation (controlOf ("c", "TXT-004"), presentation ({ { "mode", "baked-static" } }));
      }, true, "" },
    { "baked fixed menu", [] {
          return withPresentation (controlOf ("m", "MENU-161"), presentation ({ { "mode", "baked-static" } }));
      }, true, "" },
    { "baked knob", [] {
          return withPresentation (controlOf ("k", "KN-001"), presentation ({ { "mode", "baked-static" } }));
      }, true, "R17 baked presentation cannot hide live controls" },
    { "baked live menu", [] {
          // Differs from the accepted fixed menu in the ref alone: MENU-161 may be baked, MENU-155
          // may not.
          return withPresentation (controlOf ("m", "MENU-155"), presentation ({ { "mode", "baked-static" } }));
      }, true, "R17 baked presentation cannot hide live controls" },
    { "presentation without mode", [] {
          // The value is a known mode but sits under the wrong key, so the metadata counts as
          // malformed. A mode that is present but unknown gets a different sentence, as the last
          // row shows.
          return withPresentation (controlOf ("c", "TXT-004"), presentation ({ { "style", "baked-static" } }));
      }, true, "Invalid R17 presentation metadata" },
    { "presentation that is text", [] { return withPresentation (controlOf ("c", "TXT-004"), "baked-static"); }, true,
      "Invalid R17 presentation metadata" },
    { "unknown mode", [] {
          return withPresentation (controlOf ("c", "TXT-004"), presentation ({ { "mode", "hidden" } }));
      }, true, "Unsupported R17 presentation mode" },
};

TEST (EffectsProjectionEntries, EachFaultHasItsSentence)
{
    for (const auto& row : entryCases)
        EXPECT_EQ (refusalFor (row.control(), row.r17), juce::String (row.refusal)) << row.name;
}

TEST (EffectsProjectionEntries, IdentitiesAreUniqueAndControlsBounded)
{
    // The refs differ, so the repeated source id "a" is enough to make a duplicate.
    EXPECT_EQ (refusalOf ([] {
                   effects::validateEntries (projectionOf ({ controlOf ("a", "KN-001"), controlOf ("a", "KN-002") }),
                                             canvas, false);
               }),
               "Duplicate FX projection identity");

    juce::Array<juce::var> many;

    // The <= is deliberate: it builds one control more than the limit. Removing one afterwards
    // leaves exactly the limit, which must pass, so both sides of the boundary are covered.
    for (int i = 0; i <= effects::mostProjectionControls; ++i)
        many.add (controlOf ("c" + juce::String (i), "IMG-1"));

    EXPECT_EQ (refusalOf ([&] { effects::validateEntries (projectionOf (many), canvas, false); }),
               "FX projection controls missing");
    many.remove (0);
    EXPECT_EQ (refusalOf ([&] { effects::validateEntries (projectionOf (many), canvas, false); }), "");
    // A projection without the "controls" key shares its sentence with one that has too many
    // controls.
    EXPECT_EQ (refusalOf ([] { effects::validateEntries (jsonObject(), canvas, false); }),
               "FX projection controls missing");
}

//==============================================================================
/** A grounded housing whose lower edge runs from (left, bottom) to
    (left + width, bottom), visible over [x, y, w, h]. */
juce::var housing (const juce::String& sourceId, double left, double top, double width, double height)
{
    auto plane = controlOf (sourceId, "PN-001");
    // The order is top left, top right, bottom right, bottom left, so the last two corners form
    // the lower edge that the marker follows.
    setKey (plane, "sourcePlaneQuadFullPixels",
            corners ({ { left, top }, { left + width, top }, { left + width, top + height }, { left, top + height } }));
    // Equal to the quad's own box, so the middle of the visible part is also the middle of the
    // edge.
    setKey (plane, "visibleBoundsPixels", juce::Array<juce::var> { left, top, width, height });
    return plane;
}

juce::String markerRefusal (const juce::var& projection)
{
    return refusalOf ([&] { effects::computeMarkerGeometry (projection, canvas); });
}

TEST (EffectsDropMarker, LiesUnderTheMiddleOfTheVisibleBottomEdge)
{
    // Lower edge (100, 50) -> (160, 50): u = (1, 0), n = (0, 1).
    const auto marker = effects::computeMarkerGeometry (projectionOf ({ housing ("h", 100, 10, 60, 40) }), canvas);
    // x is the middle of the edge, 100 + 60 / 2 = 130, and y lies 8 pixels beyond it along n, 50 +
    // 8 = 58.
    const juce::Point<float> anchor (130.0f, 58.0f);

    EXPECT_EQ (marker.lineStart, anchor - juce::Point<float> (24.0f, 0.0f));
    EXPECT_EQ (marker.lineEnd, anchor + juce::Point<float> (24.0f, 0.0f));
    EXPECT_EQ (marker.lineStart.getDistanceFrom (marker.lineEnd), 48.0f);
    // Each arm starts 6 pixels along the line and 6 further out from the anchor: (130 - 6, 58 + 6)
    // on the left, (130 + 6, 58 + 6) on the right.
    EXPECT_EQ (marker.leftArmStart, juce::Point<float> (124.0f, 64.0f));
    EXPECT_EQ (marker.leftArmEnd, anchor);
    EXPECT_EQ (marker.rightArmStart, anchor);
    EXPECT_EQ (marker.rightArmEnd, juce::Point<float> (136.0f, 64.0f));
    // The line spans x 106..154 at y 58, the arms reach y 64; grown by 3.
    EXPECT_EQ (marker.bounds, juce::Rectangle<int> (103, 55, 54, 12));
}

TEST (EffectsDropMarker, FollowsATiltedHousingEdge)
{
    // A lower edge running up and to the right: the marker lies along it
    // and its caret points back towards the housing.
    auto plane = housing ("h", 100, 10, 60, 40);
    // The lower edge goes from (100, 50) to (160, 32), that is 60 across and 18 up, which gives
    // the slope of -18 / 60 expected below.
    setKey (plane, "sourcePlaneQuadFullPixels", corners ({ { 100, 10 }, { 160, 10 }, { 160, 32 }, { 100, 50 } }));
    const auto marker = effects::computeMarkerGeometry (projectionOf ({ plane }), canvas);
    const auto along = marker.lineEnd - marker.lineStart;

    EXPECT_NEAR (along.getDistanceFromOrigin(), 48.0f, 1.0e-4f);
    EXPECT_NEAR (along.y / along.x, -18.0f / 60.0f, 1.0e-5f);
    EXPECT_GT (marker.leftArmStart.y, marker.leftArmEnd.y);
    // An arm goes 6 along the edge and 6 at right angles to it, so its length is 6 times the root
    // of 2 at any tilt.
    EXPECT_NEAR (marker.leftArmStart.getDistanceFrom (marker.leftArmEnd), 6.0f * std::sqrt (2.0f), 1.0e-4f);
}

// Holds a whole projection, not one control, because the rows also vary how many housings there
// are.
struct MarkerCase
{
    const char* name;
    std::function<juce::var()> projection;
    const char* refusal;
};

// The edge limit equals the marker's own length of 48, and exactly 48 is accepted. In the last row
// the housing ends at y = 90, inside the canvas, but its marker would lie at 98, past 96.
const MarkerCase markerCases[] = {
    { "no housing", [] { return projectionOf ({ controlOf ("k", "KN-001") }); }, "FX marker housing plane missing" },
    { "a second housing", [] { return projectionOf ({ housing ("a", 100, 10, 60, 40), housing ("b", 10, 10, 60, 40) }); },
      "FX marker requires exactly one housing plane per view" },
    { "edge of 47.9 pixels", [] { return projectionOf ({ housing ("h", 100, 10, 47.9, 40) }); },
      "FX marker housing edge is too short" },
    { "edge of 48 pixels", [] { return projectionOf ({ housing ("h", 100, 10, 48, 40) }); }, "" },
    { "no visible bounds", [] {
          auto plane = housing ("h", 100, 10, 60, 40);
          plane.getDynamicObject()->removeProperty ("visibleBoundsPixels");
          return projectionOf ({ plane });
      }, "FX marker housing bounds missing" },
    { "visible bounds of text", [] {
          auto plane = housing ("h", 100, 10, 60, 40);
          // A juce::var would convert the text "10" to a number without complaint, so this row
          // shows that the type itself is checked.
          setKey (plane, "visibleBoundsPixels", juce::Array<juce::var> { 100, "10", 60, 40 });
          return projectionOf ({ plane });
      }, "Invalid FX marker housing bounds" },
    { "visible bounds past the canvas", [] {
          auto plane = housing ("h", 100, 10, 60, 40);
          // The right side would be at 250 + 60 = 310, past the canvas width of 300.
          setKey (plane, "visibleBoundsPixels", juce::Array<juce::var> { 250, 10, 60, 40 });
          return projectionOf ({ plane });
      }, "FX marker housing bounds escape canvas" },
    { "marker below the canvas", [] { return projectionOf ({ housing ("h", 100, 30, 60, 60) }); },
      "FX marker geometry escapes canvas" },
};

TEST (EffectsDropMarker, EachFaultHasItsSentence)
{
    for (const auto& row : markerCases)
        EXPECT_EQ (markerRefusal (row.projection()), juce::String (row.refusal)) << row.name;
}
} // namespace
