// The projection fitted to a live page before it is measured: twins of
// aliased controls, the settings menu's buttons and the measured planes
// carried from neighbouring templates, on synthetic pages.

#include "SessionSkin.h"
#include "SyntheticLookup.h"

#include "UI/SkinSession/NativeProjectionAdaptation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace
{
using quarmelo::test::failureOf;
using quarmelo::test::findBySourceId;
using quarmelo::test::SyntheticLookup;
using quarmelo::test::SyntheticPage;
using vornith::skin::native::NativeProjectionAdaptation;

using Quad = std::vector<std::pair<double, double>>;

// The default scale matches the rig's canvas, 768 x 436, which is half the 1536 x 872 design in
// each direction.
juce::var halvedControl (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<int> frame,
                         double scale = 0.5)
{
    return quarmelo::test::sessionskin::scaledControl (sourceId, ref, frame.toDouble(), scale);
}

juce::var projectionOf (const juce::Array<juce::var>& controls)
{
    return SyntheticPage::projection (controls);
}

// Returns the first match, or null. The pointer goes into the projection's own control array, so
// it must not be used after that array grows or the projection is gone.
const juce::var* findControl (const juce::var& projection, const juce::String& sourceId)
{
    for (const auto& control : *projection["controls"].getArray())
        if (control["sourceId"].toString() == sourceId)
            return &control;
    return nullptr;
}

// Keeps the array's order, which the tests rely on to tell appended controls from recorded ones.
// `controls` must be a list, since the array pointer is not checked.
juce::StringArray sourceIds (const juce::var& projection)
{
    juce::StringArray ids;
    for (const auto& control : *projection["controls"].getArray())
        ids.add (control["sourceId"].toString());
    return ids;
}

// Keeps the corners in stored order: top left, top right, bottom right, bottom left, as the
// expected quads below are written.
Quad quadOf (const juce::var& control)
{
    Quad quad;
    for (const auto& corner : *control["sourcePlaneQuadFullPixels"].getArray())
        quad.emplace_back ((double) corner[0], (double) corner[1]);
    return quad;
}

void expectQuad (const juce::var& control, const Quad& expected)
{
    const auto quad = quadOf (control);
    // Stops before the loop indexes past the shorter quad. The assertion leaves just this helper,
    // so the calling test carries on after a mismatch.
    ASSERT_EQ (quad.size(), expected.size());
    for (size_t i = 0; i < quad.size(); ++i)
    {
        EXPECT_NEAR (quad[i].first, expected[i].first, 1e-9) << "corner " << i;
        EXPECT_NEAR (quad[i].second, expected[i].second, 1e-9) << "corner " << i;
    }
}

juce::Rectangle<int> frameOf (const juce::var& control)
{
    const auto frame = control["frameNativeDocument"];
    return { (int) frame["x"], (int) frame["y"], (int) frame["width"], (int) frame["height"] };
}

/** A page whose widgets the adaptation looks for, at a 1536 x 872 design. */
struct AdaptationPage
{
    // The refs given here are the live page's own. Some differ from the refs the adaptation
    // writes: the header is TXT-200 on the page, yet its measured entry is expected as
    // R73-ONE-NOTE-HEADER. The glide banks start at x 530, 560 and 590. BU-306 is left out on
    // purpose, so the settings menu tests see a button that the page lacks.
    AdaptationPage()
    {
        page.root->setBounds (0, 0, 1536, 872);
        page.add ("osc1-wave", "KN-010", { 10, 10, 40, 40 });
        page.add ("osc2-wave", "KN-011", { 60, 10, 40, 40 });
        page.add ("settings-skin", "BU-304", { 1320, 80, 40, 20 });
        page.add ("settings-size", "BU-305", { 1320, 110, 40, 20 });
        page.add ("r73-one-note-header", "TXT-200", { 420, 300, 80, 16 });
        page.add ("r73-bank-button", "BU-300", { 150, 120, 40, 20 });
        page.add ("r74-lfo-destination", "MENU-099", { 1200, 500, 100, 20 });
        for (int i = 1; i <= 3; ++i)
            page.add ("r73-glide-bank-" + juce::String (i), "GL-" + juce::String (i), { 500 + 30 * i, 600, 24, 12 });
    }

    // The adaptation edits the projection in place. Copying a juce::var that holds an object
    // shares the object, so the returned value and the caller's argument are the same projection
    // afterwards.
    juce::var adapted (const juce::var& projection, juce::Point<int> canvas = { 768, 436 })
    {
        NativeProjectionAdaptation (lookup.lookup(), canvas).adapt (projection);
        return projection;
    }

    // Declared before the lookup because members are initialised in this order and the lookup is
    // built from the page.
    SyntheticPage page;
    SyntheticLookup lookup { page };
};

// A twin takes the id that remains once the alias prefix is cut off, and the ref the page has for
// that id: r54-icon-osc1-wave yields osc1-wave with KN-010, not IC-001. Two entries must yield
// nothing: r54-icon-missing names no live widget, and r54-iconosc1-wave lacks the hyphen that ends
// the prefix.
TEST (NativeProjectionAdaptation, AliasedControlsGainTwinsUnderTheLiveIdAndRef)
{
    AdaptationPage rig;
    const auto projection = rig.adapted (projectionOf ({
        halvedControl ("r54-icon-osc1-wave", "IC-001", { 10, 10, 40, 40 }),
        halvedControl ("r62-glyph-osc2-wave", "GY-002", { 60, 10, 40, 40 }),
        halvedControl ("r54-icon-missing", "IC-003", { 110, 10, 40, 40 }),
        halvedControl ("r54-iconosc1-wave", "IC-004", { 160, 10, 40, 40 }),
    }));

    // The twins come after every recorded control, in scan order.
    EXPECT_EQ (sourceIds (projection),
               juce::StringArray ({ "r54-icon-osc1-wave", "r62-glyph-osc2-wave", "r54-icon-missing", "r54-iconosc1-wave",
                                    "osc1-wave", "osc2-wave" }));

    const struct
    {
        const char* liveId;
        const char* ref;
        const char* recordedId;
    } twins[] = { { "osc1-wave", "KN-010", "r54-icon-osc1-wave" }, { "osc2-wave", "KN-011", "r62-glyph-osc2-wave" } };

    for (const auto& twin : twins)
    {
        SCOPED_TRACE (twin.liveId);
        const auto* copy = findControl (projection, twin.liveId);
        const auto* recorded = findControl (projection, twin.recordedId);
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ ((*copy)["ref"].toString(), twin.ref);
        EXPECT_EQ (quadOf (*copy), quadOf (*recorded));
        EXPECT_EQ (frameOf (*copy), frameOf (*recorded));
        // A deep copy: the recorded control keeps its own identity.
        EXPECT_NE (copy->getDynamicObject(), recorded->getDynamicObject());
        EXPECT_EQ ((*recorded)["sourceId"].toString(), twin.recordedId);
    }
}

// Takes both rectangles as plain vars so that tests can pass malformed ones. The returned var
// takes over the new object by reference count, so nobody deletes it.
juce::var settingsMenu (const juce::var& sourceRect, const juce::var& projectedRect)
{
    auto* menu = new juce::DynamicObject();
    menu->setProperty ("sourceRect", sourceRect);
    menu->setProperty ("projectedLogicalRect", projectedRect);
    return menu;
}

TEST (NativeProjectionAdaptation, SettingsMenuButtonsAreCarriedFromTheMenusMeasuredRectangle)
{
    // Both lists are x, y, width, height, and the projected one is half the source in each
    // direction. The button at x 1320 lies 20 into the source, so it lands 10 into the projection,
    // at 1290; its y of 80 likewise gives 50 + 10 = 60, and its 40 x 20 size becomes 20 x 10.
    const juce::Array<juce::var> source { 1300, 60, 200, 300 };
    const juce::Array<juce::var> projected { 1280, 50, 100, 150 };

    // BU-304 at (1320, 80, 40, 20) lands at logical (1290, 60)-(1310, 70),
    // then is scaled by canvas / logical canvas.
    const struct
    {
        const char* name;
        juce::var logicalCanvas;
        // The package canvas is 768 wide, so the factor is 768 / 1536 = 0.5 for the default design
        // and 768 / 768 = 1 when the logical canvas already has that size. A list of the wrong
        // length falls back to the default.
        double scale;
    } cases[] = {
        { "default 1536 x 872 design", juce::var(), 0.5 },
        { "logical canvas of the package's size", juce::Array<juce::var> { 768, 436 }, 1.0 },
        { "logical canvas of three numbers ignored", juce::Array<juce::var> { 768, 436, 1 }, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AdaptationPage rig;
        auto recorded = projectionOf ({ halvedControl ("osc1-wave", "KN-010", { 10, 10, 40, 40 }) });
        recorded.getDynamicObject()->setProperty ("settingsMenu", settingsMenu (source, projected));
        // The property is left out altogether in the first case, so the default is what gets
        // tested, not a stored void value.
        if (! c.logicalCanvas.isVoid())
            recorded.getDynamicObject()->setProperty ("logicalCanvas", c.logicalCanvas);

        const auto projection = rig.adapted (recorded);
        // BU-306 is not on the page, so only two buttons are added.
        EXPECT_EQ (sourceIds (projection), juce::StringArray ({ "osc1-wave", "settings-skin", "settings-size" }));

        const auto* skin = findControl (projection, "settings-skin");
        ASSERT_NE (skin, nullptr);
        EXPECT_EQ ((*skin)["ref"].toString(), "BU-304");
        EXPECT_EQ ((*skin)["derivedFromMeasuredPlane"].toString(), "settingsMenu");
        // The frame stays in the live page's units, unprojected; the quad below carries the
        // projected position in package pixels.
        EXPECT_EQ (frameOf (*skin), juce::Rectangle<int> (1320, 80, 40, 20));
        const auto s = c.scale;
        expectQuad (*skin, { { 1290 * s, 60 * s }, { 1310 * s, 60 * s }, { 1310 * s, 70 * s }, { 1290 * s, 70 * s } });

        const auto* size = findControl (projection, "settings-size");
        ASSERT_NE (size, nullptr);
        // BU-305 starts at y 110, which is 50 into the source and so 25 into the projection: 50 +
        // 25 = 75, and its halved height of 10 ends it at 85.
        expectQuad (*size, { { 1290 * s, 75 * s }, { 1310 * s, 75 * s }, { 1310 * s, 85 * s }, { 1290 * s, 85 * s } });
    }
}

// Each bad menu is skipped without an error, and the rest of the projection stays as recorded. The
// text case matters because a juce::var holding "1300" would convert to a number if it were merely
// cast.
TEST (NativeProjectionAdaptation, AnUnusableSettingsMenuAddsNothing)
{
    const juce::Array<juce::var> good { 1300, 60, 200, 300 };
    const struct
    {
        const char* name;
        juce::var menu;
    } cases[] = {
        { "no settings menu", juce::var() },
        { "source of zero width", settingsMenu (juce::Array<juce::var> { 1300, 60, 0, 300 }, good) },
        { "source of zero height", settingsMenu (juce::Array<juce::var> { 1300, 60, 200, 0 }, good) },
        { "projected rectangle of three numbers", settingsMenu (good, juce::Array<juce::var> { 1, 2, 3 }) },
        { "source given as text", settingsMenu (juce::Array<juce::var> { "1300", 60, 200, 300 }, good) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AdaptationPage rig;
        auto recorded = projectionOf ({ halvedControl ("osc1-wave", "KN-010", { 10, 10, 40, 40 }) });
        if (! c.menu.isVoid())
            recorded.getDynamicObject()->setProperty ("settingsMenu", c.menu);
        // osc1-wave carries no alias prefix, so it gains no twin either, and the list must come
        // back exactly as recorded.
        EXPECT_EQ (sourceIds (rig.adapted (recorded)), juce::StringArray ({ "osc1-wave" }));
    }
}

// Templates are recognised by ref, which is why the recorded control can go by the id "template".
// TXT-130 and IMG-282 both serve the header, so either one alone is enough to place it.
TEST (NativeProjectionAdaptation, MeasuredWidgetsTakeTheirTemplatesPerspective)
{
    // Each template's picture is its frame halved, so a measured widget's
    // quad is its own bounds halved.
    const struct
    {
        const char* templateRef;
        const char* sourceId;
        const char* ref;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "TXT-130", "r73-one-note-header", "R73-ONE-NOTE-HEADER", { 420, 300, 80, 16 } },
        { "IMG-282", "r73-one-note-header", "R73-ONE-NOTE-HEADER", { 420, 300, 80, 16 } },
        { "PN-097", "r73-bank-button", "BU-300", { 150, 120, 40, 20 } },
        { "MENU-016", "r74-lfo-destination", "R74-LFO-DESTINATION", { 1200, 500, 100, 20 } },
        { "MENU-215", "r73-glide-bank-2", "R73-GLIDE-2", { 560, 600, 24, 12 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.templateRef);
        AdaptationPage rig;
        const auto projection = rig.adapted (projectionOf ({ halvedControl ("template", c.templateRef, { 100, 100, 200, 100 }) }));

        const auto* measured = findControl (projection, c.sourceId);
        ASSERT_NE (measured, nullptr);
        // For the header, the destination menu and the glide bank this is a ref the adaptation
        // assigns, not the one the page has: bank 2 is GL-2 there and R73-GLIDE-2 here.
        EXPECT_EQ ((*measured)["ref"].toString(), c.ref);
        // The entry records which template's plane it was carried from, so the two header cases
        // can be told apart.
        EXPECT_EQ ((*measured)["derivedFromMeasuredPlane"].toString(), c.templateRef);
        EXPECT_EQ (frameOf (*measured), c.bounds);
        // The header at (420, 300, 80, 16), for example, must land at (210, 150) to (250, 158).
        const auto r = c.bounds.toDouble() * 0.5;
        expectQuad (*measured, { { r.getX(), r.getY() }, { r.getRight(), r.getY() }, { r.getRight(), r.getBottom() },
                                 { r.getX(), r.getBottom() } });
    }
}

// All four templates are present in every case, so an entry missing from the additions is missing
// because the recording already has it. Each glide bank is judged by itself: recording the second
// still leaves the first and third to be added.
TEST (NativeProjectionAdaptation, MeasuredEntriesAreAddedOnlyWhereTheRecordingLacksThem)
{
    const auto templates = [] (juce::Array<juce::var> extra) {
        juce::Array<juce::var> controls { halvedControl ("t1", "TXT-130", { 100, 100, 200, 100 }),
                                          halvedControl ("t2", "PN-097", { 100, 100, 200, 100 }),
                                          halvedControl ("t3", "MENU-016", { 100, 100, 200, 100 }),
                                          halvedControl ("t4", "MENU-215", { 100, 100, 200, 100 }) };
        // The extra controls follow the templates, so everything recorded comes before whatever
        // the adaptation appends.
        controls.addArray (extra);
        return projectionOf (controls);
    };

    const struct
    {
        // The bank button's case uses an unrelated id with the ref BU-300, showing that a matching
        // ref alone keeps the entry from being added; the header and glide bank cases use the
        // opposite, a known id with an unrelated ref.
        const char* name;
        juce::Array<juce::var> recorded;
        juce::StringArray added;
    } cases[] = {
        { "nothing recorded", {},
          { "r73-one-note-header", "r73-bank-button", "r74-lfo-destination", "r73-glide-bank-1", "r73-glide-bank-2",
            "r73-glide-bank-3" } },
        { "header recorded", { halvedControl ("r73-one-note-header", "X-1", { 0, 0, 10, 10 }) },
          { "r73-bank-button", "r74-lfo-destination", "r73-glide-bank-1", "r73-glide-bank-2", "r73-glide-bank-3" } },
        { "bank button recorded by ref", { halvedControl ("other-id", "BU-300", { 0, 0, 10, 10 }) },
          { "r73-one-note-header", "r74-lfo-destination", "r73-glide-bank-1", "r73-glide-bank-2", "r73-glide-bank-3" } },
        { "second glide bank recorded", { halvedControl ("r73-glide-bank-2", "X-2", { 0, 0, 10, 10 }) },
          { "r73-one-note-header", "r73-bank-button", "r74-lfo-destination", "r73-glide-bank-1", "r73-glide-bank-3" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AdaptationPage rig;
        const auto recorded = templates (c.recorded);
        // Must be read before adapting: the adaptation appends to this same array, and a later
        // count would hide the additions.
        const auto before = recorded["controls"].getArray()->size();
        const auto ids = sourceIds (rig.adapted (recorded));
        juce::StringArray added;
        // Starting at the old count also fixes the order in which the additions are expected.
        for (int i = before; i < ids.size(); ++i)
            added.add (ids[i]);
        EXPECT_EQ (added, c.added);
    }
}

TEST (NativeProjectionAdaptation, TheLastTemplateOfARefWinsAndAbsentNodesAddNothing)
{
    AdaptationPage rig;
    // The recording below still has the MENU-016 template, so what stops the destination menu's
    // entry is the missing widget, not a missing plane.
    rig.page.root->removeChildComponent (findBySourceId (*rig.page.root, "r74-lfo-destination"));

    const auto projection = rig.adapted (projectionOf ({
        halvedControl ("first", "PN-097", { 100, 100, 200, 100 }),
        halvedControl ("second", "PN-097", { 0, 0, 400, 200 }, 0.25),
        halvedControl ("menu", "MENU-016", { 100, 100, 200, 100 }),
    }));

    // A template whose widget is absent is passed over without an error, and the bank button is
    // still placed.
    EXPECT_EQ (findControl (projection, "r74-lfo-destination"), nullptr);
    const auto* bank = findControl (projection, "r73-bank-button");
    ASSERT_NE (bank, nullptr);
    // The second template draws its frame at a quarter of its size.
    EXPECT_EQ ((*bank)["derivedFromMeasuredPlane"].toString(), "PN-097");
    EXPECT_EQ (frameOf (*bank), juce::Rectangle<int> (150, 120, 40, 20));
    // The quarter scale takes x 150 to 37.5 and the right edge 190 to 47.5, y 120 to 30 and 140 to
    // 35. The first template would have put the left edge at 75, so these numbers show which one
    // was used.
    expectQuad (*bank, { { 37.5, 30 }, { 47.5, 30 }, { 47.5, 35 }, { 37.5, 35 } });
}

TEST (NativeProjectionAdaptation, AMeasuredPlaneFollowsATiltedTemplate)
{
    // A trapezoid narrowing towards the bottom: the template's own frame
    // lands on its quad, and a widget in the frame's top half lands on the
    // upper part of the trapezoid.
    auto tilted = SyntheticPage::control ("t", "PN-097", { 100, 100, 200, 100 });
    const auto quad = quadOf (tilted);
    // Called directly, without a page or lookup, as the mapping needs just the template, the new
    // id and ref, the widget's bounds and the canvas. Bounds equal to the template's frame must
    // give back its quad, corner for corner.
    const auto measuredFrame = NativeProjectionAdaptation::measuredControl (tilted, "x", "X", { 100, 100, 200, 100 }, { 768, 436 });
    expectQuad (measuredFrame, quad);

    const auto upper = NativeProjectionAdaptation::measuredControl (tilted, "x", "X", { 100, 100, 200, 50 }, { 768, 436 });
    const auto upperQuad = quadOf (upper);
    // The upper half shares its top edge with the frame, so that edge must not move. Its bottom
    // edge must fall strictly between the trapezoid's top and bottom.
    EXPECT_NEAR (upperQuad[0].second, quad[0].second, 1e-9);
    EXPECT_GT (upperQuad[2].second, quad[0].second);
    EXPECT_LT (upperQuad[2].second, quad[2].second);
    // The bottom edge of the upper half is narrower than the top edge and
    // wider than the trapezoid's bottom edge.
    const auto width = [] (const std::pair<double, double>& a, const std::pair<double, double>& b) { return a.first - b.first; };
    EXPECT_LT (width (upperQuad[2], upperQuad[3]), width (quad[1], quad[0]));
    EXPECT_GT (width (upperQuad[2], upperQuad[3]), width (quad[2], quad[3]));
}

// Without a positive width and height no position inside the frame can be expressed as a fraction
// of it. The destination menu is on the page, so its template is really used, and the failure ends
// the adaptation instead of skipping the entry.
TEST (NativeProjectionAdaptation, ATemplateWithoutAPositiveFrameRefusesTheMount)
{
    const struct
    {
        const char* name;
        juce::Rectangle<int> frame;
    } cases[] = { { "zero width", { 100, 100, 0, 100 } }, { "zero height", { 100, 100, 200, 0 } },
                  { "negative width", { 100, 100, -5, 100 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AdaptationPage rig;
        // Built with a sound frame first and then spoiled, so the quad stays valid and the frame
        // is the one thing wrong. Just the width and height are taken from the case.
        auto templateControl = halvedControl ("t", "MENU-016", { 100, 100, 200, 100 });
        auto* frame = templateControl["frameNativeDocument"].getDynamicObject();
        frame->setProperty ("width", c.frame.getWidth());
        frame->setProperty ("height", c.frame.getHeight());

        EXPECT_EQ (failureOf ([&] { rig.adapted (projectionOf ({ templateControl })); }), "Missing parent plane frame");
    }
}

TEST (NativeProjectionAdaptation, ATemplateWithoutAQuadRefusesWithThePlaneMessage)
{
    AdaptationPage rig;
    // The frame is left sound and the quad cut to two corners, so this gets past the frame check
    // and must fail with the other message.
    auto templateControl = halvedControl ("t", "MENU-016", { 100, 100, 200, 100 });
    templateControl.getDynamicObject()->setProperty (
        "sourcePlaneQuadFullPixels", juce::Array<juce::var> { juce::Array<juce::var> { 0, 0 }, juce::Array<juce::var> { 1, 0 } });

    EXPECT_EQ (failureOf ([&] { rig.adapted (projectionOf ({ templateControl })); }), "Missing projected widget quad");
}

TEST (NativeProjectionAdaptation, ControlsThatAreNotAListAreLeftAlone)
{
    AdaptationPage rig;
    // The var owns the new object, and adapting works in place, so the check below can read this
    // variable rather than the returned one.
    juce::var projection (new juce::DynamicObject());
    projection.getDynamicObject()->setProperty ("controls", "none");
    rig.adapted (projection);
    EXPECT_EQ (projection["controls"].toString(), "none");
}
} // namespace
