// The native projection: measuring a live page against a recorded skin
// projection (coverage, absent and paint-only widgets, identities, frames,
// ownership), the projection it keeps, and the routing it hands the
// interaction layer, over pages built from plain components.

#include "SyntheticPage.h"

#include "UI/SkinSurface/JsonNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace
{
using quarmelo::test::SyntheticPage;
using vornith::skin::native::NativeProjection;
using vornith::skin::r27::ProjectedInteraction;

// The refusal's text, or "" when the call is accepted. Exceptions of other types pass through and
// fail the test, so the type of a refusal is checked along with its words.
juce::String refusalOf (const std::function<void()>& call)
{
    try
    {
        call();
        return {};
    }
    catch (const std::invalid_argument& refusal)
    {
        return refusal.what();
    }
}

// Measures with a temporary adapter and no popup owner; the constructor does all the checking.
juce::String measuring (SyntheticPage& page, const juce::var& projection)
{
    return refusalOf ([&] { NativeProjection (*page.root, projection, page.resolver(), nullptr); });
}

// Whatever a skin file holds where a number is expected, reading it gives a usable int: fractions
// lose their decimals, values out of range stop at the nearest limit, and what is no number counts
// as 0.
TEST (SkinNumbers, AnyValueReadAsIntStaysInsideInt)
{
    constexpr auto highest = std::numeric_limits<int>::max();
    constexpr auto lowest = std::numeric_limits<int>::min();
    constexpr auto huge = std::numeric_limits<double>::max();
    // The top of int is 2147483647, so 2147483647.5 gets there by truncation and 2147483648 by the
    // limit. The 64-bit rows matter because 2^40 has only zeros in its low 32 bits and would turn
    // into 0 if it were simply cut down.
    const struct
    {
        const char* name;
        juce::var value;
        int expected;
    } cases[] = {
        { "an int", 12, 12 },
        { "a fraction is truncated", 12.9, 12 },
        { "a negative fraction is truncated", -12.9, -12 },
        { "negative zero", -0.0, 0 },
        { "the smallest subnormal", std::numeric_limits<double>::denorm_min(), 0 },
        { "just below the top of int", 2147483647.5, highest },
        { "just past the top of int", 2147483648.0, highest },
        { "just past the bottom of int", -2147483649.0, lowest },
        { "huge", 1.0e300, highest },
        { "negative huge", -1.0e300, lowest },
        { "the largest double", huge, highest },
        { "the most negative double", -huge, lowest },
        { "infinity", std::numeric_limits<double>::infinity(), highest },
        { "negative infinity", -std::numeric_limits<double>::infinity(), lowest },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 0 },
        { "a 64-bit integer past int", juce::var ((juce::int64) 1 << 40), highest },
        { "a negative 64-bit integer past int", juce::var (-((juce::int64) 1 << 40)), lowest },
        { "a number written as text", "77", 77 },
        { "a huge number written as text", "1e99", highest },
        { "a negative huge number written as text", "-99999999999999999999", lowest },
        { "true", true, 1 },
        { "nothing", juce::var(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (vornith::skin::r27::saturatedInt (c.value), c.expected);
    }
}

// The limits are checked on both sides: 1 and 512 controls are accepted, 0 and 513 are refused.
TEST (NativeProjection, CoversOneTo512Controls)
{
    const auto controlsOf = [] (SyntheticPage& page, int count) {
        juce::Array<juce::var> controls;
        for (int i = 0; i < count; ++i)
        {
            // Each widget gets its own id, ref and place, so nothing but the count can be refused.
            // They stand 40 to a row at a spacing of 20: number 45 is in column 5 of row 1, at
            // (100, 20).
            const auto& widget = page.add ("id" + juce::String (i), "ref" + juce::String (i),
                                           { (i % 40) * 20, (i / 40) * 20, 18, 18 });
            controls.add (page.controlFor (widget));
        }
        return controls;
    };

    const struct
    {
        const char* what;
        int count;
        const char* refusal;
    } cases[] = {
        { "one control", 1, "" },
        { "512 controls", 512, "" },
        { "513 controls", 513, "Native skin projection has invalid surface coverage" },
        { "no controls", 0, "Native skin projection has invalid surface coverage" },
    };

    for (const auto& row : cases)
    {
        // A fresh page for each row, since the ids start from id0 again.
        SyntheticPage page;
        EXPECT_EQ (measuring (page, SyntheticPage::projection (controlsOf (page, row.count))), juce::String (row.refusal))
            << row.what;
    }

    SyntheticPage page;
    // A list that is not an array, and a projection that is nothing at all, get the same refusal
    // as a wrong count.
    auto notAnArray = SyntheticPage::projection ({});
    notAnArray.getDynamicObject()->setProperty ("controls", "all of them");
    EXPECT_EQ (measuring (page, notAnArray), "Native skin projection has invalid surface coverage");
    EXPECT_EQ (measuring (page, juce::var()), "Native skin projection has invalid surface coverage");
}

// Absent and paint-only controls are passed over without complaint, but at least one control must
// remain.
TEST (NativeProjection, KeepsOnlyWidgetsThatTakeInput)
{
    SyntheticPage page;
    auto& live = page.add ("cutoff", "K1", { 10, 10, 40, 40 });
    auto& drawn = page.add ("meter", "M1", { 100, 10, 10, 60 });
    drawn.setInterceptsMouseClicks (false, false);
    const auto absent = SyntheticPage::control ("gone", "G1", { 200, 10, 20, 20 });

    // Neither the absent nor the paint-only control alone resolves anything.
    EXPECT_EQ (measuring (page, SyntheticPage::projection ({ absent, page.controlFor (drawn) })),
               "No measured surfaces resolve to native controls");

    // Three controls go in and one comes out; the kept one stands between the other two, so it is
    // not found by position.
    const NativeProjection adapter (*page.root,
                                    SyntheticPage::projection ({ absent, page.controlFor (live), page.controlFor (drawn) }),
                                    page.resolver(), nullptr);
    const auto* kept = adapter.contract()["controls"].getArray();
    ASSERT_NE (kept, nullptr);
    ASSERT_EQ (kept->size(), 1);
    EXPECT_EQ ((*kept)[0]["sourceId"].toString(), "cutoff");
    EXPECT_TRUE (adapter.contract()["framing"].isObject());

    const auto routing = adapter.layerRouting();
    EXPECT_EQ (routing.expectedRoutes, 1u);
    EXPECT_EQ (routing.resolve ("cutoff").component.getComponent(), &live);
    // The meter is on the page, yet the routing answers for kept controls alone, so it is as
    // absent as the widget that never existed.
    EXPECT_TRUE (routing.resolve ("meter").isAbsent());
    EXPECT_TRUE (routing.resolve ("gone").isAbsent());
    EXPECT_EQ (routing.sourceIdForRef ("K1"), "cutoff");
    EXPECT_EQ (routing.sourceIdForRef ("M1"), "");
    EXPECT_EQ (routing.sourceIdForRef ("nothing"), "");
}

// Recorded and live frames are compared as whole pixels in page coordinates, with no tolerance.
TEST (NativeProjection, FramesMustMatchTheMeasuredWidgets)
{
    // The widget is at (10, 20) in a panel at (100, 50), hence (110, 70) on the page. Fractions
    // are dropped, not rounded, so a width of 40.9 still matches 40, and 1e12 must end as an
    // ordinary mismatch.
    const struct
    {
        const char* what;
        juce::Rectangle<double> recorded;
        const char* refusal;
    } cases[] = {
        { "where it is", { 110, 70, 40, 30 }, "" },
        { "fractions truncated: 110.7 compares as 110", { 110.7, 70.2, 40.9, 30.5 }, "" },
        { "one pixel left", { 109, 70, 40, 30 }, "Native control frame differs from measured source plane: K7 (cutoff)" },
        { "one pixel taller", { 110, 70, 40, 31 }, "Native control frame differs from measured source plane: K7 (cutoff)" },
        { "beyond int", { 1e12, 70, 40, 30 }, "Native control frame differs from measured source plane: K7 (cutoff)" },
    };

    for (const auto& row : cases)
    {
        // Nested: the panel's offset must be added to the widget's.
        SyntheticPage page;
        auto& panel = page.addPanel ({ 100, 50, 300, 200 });
        page.add ("cutoff", "K7", { 10, 20, 40, 30 }, &panel);
        EXPECT_EQ (measuring (page, SyntheticPage::projection ({ SyntheticPage::control ("cutoff", "K7", row.recorded) })),
                   juce::String (row.refusal))
            << row.what;
    }

    SyntheticPage page;
    page.add ("cutoff", "K7", { 10, 20, 40, 30 });
    auto textual = SyntheticPage::control ("cutoff", "K7", { 10, 20, 40, 30 });
    // Text is refused here even though it spells the right number: a frame has to hold real
    // numbers, while the int reader tested above accepts "77".
    textual["frameNativeDocument"].getDynamicObject()->setProperty ("x", "10");
    EXPECT_EQ (measuring (page, SyntheticPage::projection ({ textual })),
               "Native control frame differs from measured source plane: K7 (cutoff)");
}

// Source ids and refs must both be present and unique, since the routing uses each of them as a
// key.
TEST (NativeProjection, IdentitiesOfKeptControlsAreUnique)
{
    SyntheticPage page;
    auto& first = page.add ("a", "R1", { 0, 0, 10, 10 });
    auto& second = page.add ("b", "R1", { 20, 0, 10, 10 });
    auto& third = page.add ("c", "R3", { 40, 0, 10, 10 });
    auto& noRef = page.add ("d", "", { 60, 0, 10, 10 });
    // Lets the empty id lead to a real widget. Otherwise the control would be passed over as
    // absent and its identity not looked at.
    page.elsewhere[""] = &third;

    auto sameId = page.controlFor (third);
    // The same widget and id under a new ref, so the id is the one thing that repeats.
    sameId.getDynamicObject()->setProperty ("ref", "R9");
    const auto emptyId = SyntheticPage::control ("", "R4", { 40, 0, 10, 10 });
    const auto skipped = SyntheticPage::control ("missing", "X", { 0, 0, 1, 1 });

    // The last row repeats an id and a ref without being refused, because neither of those two
    // controls is kept.
    const struct
    {
        const char* what;
        juce::Array<juce::var> controls;
        const char* refusal;
    } cases[] = {
        { "two controls sharing a ref", { page.controlFor (first), page.controlFor (second) },
          "Native skin projection has duplicate source identity" },
        { "one source id twice", { page.controlFor (third), sameId }, "Native skin projection has duplicate source identity" },
        { "an empty source id", { emptyId }, "Native skin projection has duplicate source identity" },
        { "an empty ref", { page.controlFor (noRef) }, "Native skin projection has duplicate source identity" },
        { "two skipped controls sharing an id", { skipped, skipped, page.controlFor (first) }, "" },
    };

    for (const auto& row : cases)
        EXPECT_EQ (measuring (page, SyntheticPage::projection (row.controls)), juce::String (row.refusal)) << row.what;
}

// A resolver may hand back any component, so the adapter checks for itself that a widget is a
// descendant of the page.
TEST (NativeProjection, WidgetsMustLieInsideThePage)
{
    SyntheticPage page;
    auto& inside = page.add ("cutoff", "K1", { 10, 10, 40, 40 });
    juce::Component stranger;
    // Size and position equal the recorded frame and clicks are taken, so ownership is all that
    // can be refused.
    stranger.setBounds (10, 10, 40, 40);
    stranger.setInterceptsMouseClicks (true, true);
    page.elsewhere["stranger"] = &stranger;

    EXPECT_EQ (measuring (page, SyntheticPage::projection ({ SyntheticPage::control ("stranger", "S1", { 10, 10, 40, 40 }) })),
               "Projected control is outside its native owner");

    // The page itself is no widget of the page either.
    page.elsewhere["page"] = page.root.get();
    EXPECT_EQ (measuring (page, SyntheticPage::projection ({ SyntheticPage::control ("page", "P1", { 0, 0, 1000, 600 }) })),
               "Projected control is outside its native owner");

    // A widget that leaves the page after the measurement resolves to nothing.
    const NativeProjection adapter (*page.root, SyntheticPage::projection ({ page.controlFor (inside) }), page.resolver(),
                                    nullptr);
    const auto routing = adapter.layerRouting();
    ASSERT_FALSE (routing.resolve ("cutoff").isAbsent());
    // The resolver now answers with the stranger. The routing asks it anew and repeats the
    // ownership check, so the earlier measurement does not let the stranger through.
    page.elsewhere["cutoff"] = &stranger;
    EXPECT_TRUE (routing.resolve ("cutoff").isAbsent());
}

// Neither the adapter nor the routing keeps the page alive, and both notice when it has gone.
TEST (NativeProjection, ADestroyedPageNoLongerBuildsOrResolves)
{
    SyntheticPage page;
    juce::Component popupOwner;
    auto& widget = page.add ("cutoff", "K1", { 10, 10, 40, 40 });
    const NativeProjection adapter (*page.root, SyntheticPage::projection ({ page.controlFor (widget) }), page.resolver(),
                                    &popupOwner);
    auto routing = adapter.layerRouting();
    EXPECT_EQ (&adapter.page(), page.root.get());
    EXPECT_EQ (routing.popupOwner.getComponent(), &popupOwner);

    // From here on the adapter throws when it is asked for the page or a layer, while the routing,
    // which is used by layers that may still be alive, answers with the absent target.
    page.root.reset();
    EXPECT_EQ (refusalOf ([&] { adapter.page(); }), "Native skin page has been destroyed");
    EXPECT_EQ (refusalOf ([&] { adapter.createInteraction(); }), "Native skin page has been destroyed");
    EXPECT_TRUE (routing.resolve ("cutoff").isAbsent());
}

// Replacing a projection is allowed when its content equals the measured one; anything else could
// route input to widgets that were not measured.
TEST (NativeProjection, RefusesAnyProjectionButTheOneItMeasured)
{
    SyntheticPage page;
    auto& widget = page.add ("cutoff", "K1", { 10, 10, 40, 40 });
    const auto skipped = SyntheticPage::control ("gone", "G1", { 200, 10, 20, 20 });
    const auto given = SyntheticPage::projection ({ page.controlFor (widget), skipped });

    ProjectedInteraction::Routing routing;
    {
        const NativeProjection adapter (*page.root, given, page.resolver(), nullptr);
        routing = adapter.layerRouting();
        EXPECT_EQ (refusalOf ([&] { routing.checkReplacement (adapter.contract()); }), "");
        // A deep copy is accepted too, so the comparison goes by content and not by object.
        EXPECT_EQ (refusalOf ([&] { routing.checkReplacement (adapter.contract().clone()); }), "");
    }

    // The routing outlives the handle. The projection as given still holds
    // the skipped control, so it is not the measured one.
    const auto replacement = "Skin projection replacement needs a new measured adapter";
    EXPECT_EQ (refusalOf ([&] { routing.checkReplacement (given); }), replacement);

    // Built again from the kept widget alone, this equals the measured projection until its x
    // changes from 10 to 11.
    auto moved = SyntheticPage::projection ({ page.controlFor (widget) });
    EXPECT_EQ (refusalOf ([&] { routing.checkReplacement (moved); }), "");
    // A juce::var shares its object, so this changes the projection in place, through the index
    // operators.
    moved["controls"][0]["frameNativeDocument"].getDynamicObject()->setProperty ("x", 11);
    EXPECT_EQ (refusalOf ([&] { routing.checkReplacement (moved); }), replacement);
    // A refused replacement leaves the existing routes working.
    EXPECT_EQ (routing.resolve ("cutoff").component.getComponent(), &widget);
}

// The layer applies the routing's check in setProjection, but reports a refusal through its return
// value and error() instead of letting the exception out.
TEST (NativeProjection, BuildsALayerThatTakesOnlyTheMeasuredProjection)
{
    SyntheticPage page;
    auto& kept = page.add ("cutoff", "K1", { 10, 10, 40, 40 });
    auto& other = page.add ("resonance", "K2", { 60, 10, 40, 40 });
    const auto given = SyntheticPage::projection (
        { page.controlFor (kept), SyntheticPage::control ("gone", "G1", { 200, 10, 20, 20 }) });

    std::unique_ptr<ProjectedInteraction> layer;
    juce::var stored;
    {
        const NativeProjection adapter (*page.root, given, page.resolver(), nullptr);
        layer = adapter.createInteraction();
        // Cloned, so the edits made further down cannot reach the projection that the layer
        // already holds.
        stored = adapter.contract().clone();
    }

    // The layer outlives the handle and shows the one kept control.
    ASSERT_NE (layer, nullptr);
    EXPECT_TRUE (layer->isValid());
    // A new component has no size, and the projected bounds are scaled to the layer, so it needs
    // one before they can be anything but empty.
    layer->setSize (1000, 500);
    EXPECT_FALSE (layer->projectedBounds ("cutoff").isEmpty());
    EXPECT_TRUE (layer->projectedBounds ("gone").isEmpty());

    EXPECT_TRUE (layer->setProjection (stored)) << layer->error();
    EXPECT_EQ (layer->error(), "");

    const auto replacement = "Skin projection replacement needs a new measured adapter";
    auto nudged = stored.clone();
    // The recorded width was 40. One pixel more is enough to make it another projection.
    nudged["controls"][0]["frameNativeDocument"].getDynamicObject()->setProperty ("width", 41);
    EXPECT_FALSE (layer->setProjection (nudged));
    EXPECT_EQ (layer->error(), replacement);

    // A projection that reaches another widget of the page is refused the
    // same way, and the measured one stays in force.
    const auto widened = SyntheticPage::projection ({ page.controlFor (other) });
    EXPECT_FALSE (layer->setProjection (widened));
    EXPECT_EQ (layer->error(), replacement);
    EXPECT_TRUE (layer->projectedBounds ("resonance").isEmpty());
    EXPECT_FALSE (layer->projectedBounds ("cutoff").isEmpty());
}

// The adapter works on a deep copy, so later edits by the caller cannot alter what has been
// measured.
TEST (NativeProjection, KeepsACopyOfTheProjection)
{
    SyntheticPage page;
    auto& widget = page.add ("cutoff", "K1", { 10, 10, 40, 40 });
    const auto given = SyntheticPage::projection ({ page.controlFor (widget) });
    const NativeProjection adapter (*page.root, given, page.resolver(), nullptr);

    // Although the variable is const, the object it refers to is shared and can still be changed,
    // which is why copying the var alone would not protect the adapter.
    given["controls"][0].getDynamicObject()->setProperty ("sourceId", "changed");
    given["framing"].getDynamicObject()->setProperty ("crop", juce::var());
    EXPECT_EQ (adapter.contract()["controls"][0]["sourceId"].toString(), "cutoff");
    EXPECT_TRUE (adapter.contract()["framing"]["crop"].isArray());
}

// The projection is one the other tests see accepted, so the empty resolver is the sole reason for
// the refusal.
TEST (NativeProjection, NeedsAResolver)
{
    SyntheticPage page;
    auto& widget = page.add ("cutoff", "K1", { 10, 10, 40, 40 });
    EXPECT_EQ (refusalOf ([&] { NativeProjection (*page.root, SyntheticPage::projection ({ page.controlFor (widget) }), {}, nullptr); }),
               "Native skin projection needs a live resolver");
}
} // namespace
