// Input through the pedal board's picture: which live widget a projected
// control reaches, pedal controls that cannot follow a moved module yet,
// the projection measured against the live board, planes for widgets the
// artwork does not describe, and where a call-out box opens.

#include "EffectsRoutingRig.h"
#include "SyntheticLookup.h"

#include "UI/Pages/Effects/EffectsGeometry.h"
#include "UI/SkinSession/NativeSkinPopupPlacement.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
namespace fx = vornith::ui::r73::effectsGeometry;
using vornith::skin::native::ControlArt;

// Scans the rail table by ref and returns the row itself, not a copy. A ref that is not in the
// table throws, so the calling test fails instead of going on with a wrong row.
const fx::RailAlias& railRowWithRef (const char* ref)
{
    for (const auto& row : fx::railAliases)
        if (juce::String (row.sourceRef) == ref)
            return row;
    throw std::runtime_error ("no rail row");
}

// Takes the midpoint of corners 0 and 2, which are opposite each other in the order routingControl
// writes them. For the rectangles the rig draws, that is the exact centre, so a press there lands
// well inside the control.
juce::Point<float> centreOf (const std::array<juce::Point<double>, 4>& quad)
{
    return ((quad[0] + quad[2]) * 0.5).toFloat();
}

/** The first rail row whose board id finds no widget on the board. */
const fx::RailAlias& railRowWithoutWidget (const vornith::ui::r73::EffectsPage& page)
{
    for (const auto& row : fx::railAliases)
        if (page.findSourceNode (row.sourceId) == nullptr)
            return row;
    throw std::runtime_error ("every rail row has a widget");
}

// Each row removes one more way of finding the widget. The board id is tried first, then the rail
// row that maps a synth page id to a board id, and the ref comes last.
TEST (EffectsInputRouting, ResolvesByBoardIdThenFirstRailAliasThenRef)
{
    EffectsRoutingRig rig;
    const auto& dice = railRowWithRef ("BU-311");
    auto* diceWidget = rig.board.page->findSourceNode (dice.sourceId);
    ASSERT_NE (diceWidget, nullptr);
    // This row exists in the table but leads to no widget, so it shows that a rail match alone
    // does not end the search: the ref still gets its turn.
    const auto& unbuilt = railRowWithoutWidget (*rig.board.page);

    // Where a row has both an id and a ref, they point at different widgets or only one of them
    // matches. The component that comes back therefore tells which step of the lookup answered.
    const struct
    {
        const char* name;
        juce::String sourceId, ref;
        juce::Component* expected;
    } cases[] = {
        { "board id wins over the ref", board::delayTime, "BU-311", &rig.widget (board::delayTime) },
        { "synth page id through its rail row", dice.mainSourceId, "KN-279", diceWidget },
        { "rail row without a widget: the ref is tried next", unbuilt.mainSourceId, "KN-279",
          &rig.widget (board::delayTime) },
        { "rail row without a widget and no ref", unbuilt.mainSourceId, "", nullptr },
        { "unknown id falls back to the ref", "r40-not-on-the-board", "KN-279", &rig.widget (board::delayTime) },
        { "nothing matches", "r40-not-on-the-board", "XX-999", nullptr },
        { "empty", "", "", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = rig.routing->resolve (c.sourceId, c.ref);
        EXPECT_EQ (target.component.getComponent(), c.expected);
        // A failed lookup must be blank in its other fields too, so that a caller reading only the
        // flags or the parameter list cannot take it for a live control.
        if (c.expected == nullptr)
        {
            EXPECT_TRUE (target.stateProvider.isEmpty());
            EXPECT_FALSE (target.visible || target.enabled || target.paintOnly);
            EXPECT_TRUE (target.parameterIds.isEmpty());
        }
    }
}

// The knob is switched off first so that visible and enabled have different values. If both were
// filled from the same source, one of the two checks would fail.
TEST (EffectsInputRouting, AResolvedControlDescribesItsLiveWidget)
{
    EffectsRoutingRig rig;
    auto& knob = rig.widget (board::modRate);
    knob.setEnabled (false);

    const auto target = rig.routing->resolve (board::modRate, "KN-274");
    EXPECT_EQ (target.stateProvider, "Current native R73 effects control");
    EXPECT_EQ (target.region, knob.getLocalBounds());
    EXPECT_EQ (target.parameterIds, juce::StringArray ("mod.rate"));
    EXPECT_TRUE (target.visible);
    EXPECT_FALSE (target.enabled);
    EXPECT_FALSE (target.paintOnly);
    EXPECT_TRUE (target.projection.isVoid());
}

// The routing was built on a reference to this page, and here the page is destroyed first. Lookups
// must then come back absent and values read as 0, without touching the dead page.
TEST (EffectsInputRouting, NothingResolvesOnceThePageIsGone)
{
    EffectsRoutingRig rig;
    rig.adopt (rig.makePackage());
    ASSERT_NE (rig.routing->interaction(), nullptr);
    const auto measuredBefore = juce::JSON::toString (rig.routing->measuredProjection());

    rig.board.page.reset();
    EXPECT_TRUE (rig.routing->resolve (board::delayTime, "KN-279").isAbsent());
    // The art names no parameters, so once the page is gone there is no slider and no parameter to
    // read, and the result falls to 0.
    EXPECT_FLOAT_EQ (rig.routing->normalized (ControlArt { board::delayTime, {}, {}, {} }), 0.0f);

    // No page, no rebuild: the previous layer stays until the session drops it.
    rig.routing->rebuildProjection();
    EXPECT_EQ (juce::JSON::toString (rig.routing->measuredProjection()), measuredBefore);
}

TEST (EffectsInputRouting, RoutingHandedOutFindsNothingOnceTheRoutingIsGone)
{
    EffectsRoutingRig rig;
    rig.adopt (rig.makePackage());
    ASSERT_NE (rig.routing->projection(), nullptr);
    // Held by value, so this copy outlives the routing it came from. The check below it proves
    // that it found a widget while the routing was alive; without that, the absent result at the
    // end would prove nothing.
    const auto handedOut = rig.routing->projection()->layerRouting();
    ASSERT_FALSE (handedOut.resolve (board::modRate).isAbsent());

    rig.routing.reset();
    EXPECT_TRUE (handedOut.resolve (board::modRate).isAbsent());
}

TEST (EffectsInputRouting, TheDelayTimeKnobNamesTheDivisionWhileSynced)
{
    EffectsRoutingRig rig;
    // One rig serves all rows, so sync really goes off, on and off again. The third row shows that
    // the knob returns to delay.time and does not stay on delay.division.
    const struct
    {
        float sync;
        const char* expected;
    } cases[] = { { 0.0f, "delay.time" }, { 1.0f, "delay.division" }, { 0.0f, "delay.time" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sync);
        rig.board.rig.model.store (ControlRig::control ("delay.sync"), c.sync);
        // The page is refreshed after the value is stored and before the lookup, so that the
        // widgets have taken up the new sync state when the knob is asked for its parameter.
        rig.board.page->refreshFromModel();
        EXPECT_EQ (rig.routing->resolve (board::delayTime, "KN-279").parameterIds, juce::StringArray (c.expected));
    }
}

// Two sources with clearly different values are set up, the knob near 0.8 and the mix parameter
// near 0.25, so each expected number shows which source was read.
TEST (EffectsInputRouting, NormalizedReadsTheResolvedSliderThenTheParameters)
{
    EffectsRoutingRig rig;
    auto& knob = dynamic_cast<juce::Slider&> (rig.widget (board::saturationDrive));
    // The proportion is turned into a slider value through the slider's own range. No notification
    // is sent, so only the slider changes and its listeners hear nothing.
    knob.setValue (knob.proportionOfLengthToValue (0.8), juce::dontSendNotification);
    // The value is read back because the slider may snap it to its interval. The rows compare with
    // what the knob really holds, and the assertion makes sure that is still close to 0.8.
    const auto knobValue = (float) knob.valueToProportionOfLength (knob.getValue());
    ASSERT_NEAR (knobValue, 0.8f, 1e-4f);

    auto* mix = rig.board.rig.model.tree().getParameter ("delay.mix");
    mix->setValueNotifyingHost (0.25f);
    const auto mixValue = mix->getValue();

    // The first row also names delay.mix, yet expects the knob's value: a slider on the board wins
    // over the parameter list. In the later rows an unknown parameter name is passed over, and 0
    // is left when no name is known.
    const struct
    {
        const char* name;
        ControlArt art;
        float expected;
    } cases[] = {
        { "the knob on the board", { board::saturationDrive, { "delay.mix" }, {}, {} }, knobValue },
        { "a widget that is no slider: first known parameter",
          { board::synthTab, { "no.such", "delay.mix" }, {}, {} }, mixValue },
        { "unknown id: no widget without a ref stands in", { "r40-absent", { "delay.mix" }, {}, {} }, mixValue },
        { "unknown everything", { "r40-absent", { "no.such" }, {}, {} }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FLOAT_EQ (rig.routing->normalized (c.art), c.expected);
    }
}

// A control id belongs to the pedal whose projection lists it. Ids that appear only on the
// chassis, such as the synth tab, belong to no module and give -1.
TEST (EffectsInputRouting, TheModuleIndexTakesTheLowestSlotOfASharedIdAndNoChassis)
{
    EffectsRoutingRig rig;
    auto package = rig.makePackage();
    const auto shared = routingControl ("shared-id", "KN-900", { 10, 10, 4, 4 });
    // Slot 3 gets the shared id before slot 1, so the expected answer of 1 cannot come from the
    // order in which the controls were added. The arrays are edited in place, before the package
    // is handed to the rig and indexed.
    for (auto engine : { 3, 1 })
        package->pedals[(std::size_t) engine].projection["controls"].getArray()->add (shared);
    rig.package = package;
    rig.routing->rebuildModuleIndex();

    EXPECT_EQ (rig.routing->moduleOf ("shared-id"), 1);
    EXPECT_EQ (rig.routing->moduleOf (board::saturationDrive), board::saturation);
    EXPECT_EQ (rig.routing->moduleOf (board::delayTime), 0);
    EXPECT_EQ (rig.routing->moduleOf (board::synthTab), -1);

    // Rebuilding without a package must empty the index; otherwise ids of the previous package
    // would still map to modules.
    rig.package = nullptr;
    rig.routing->rebuildModuleIndex();
    EXPECT_TRUE (rig.routing->moduleIndex().empty());
}

// After a drop the widgets stand in their new places while the layer was still measured for the
// old ones. Controls of moved pedals stay disabled until a rebuild brings the projected positions
// level with the live ones.
TEST (EffectsInputRouting, ADroppedPedalIsDisabledUntilTheLayerFollowsIt)
{
    EffectsRoutingRig rig;
    rig.adopt (rig.makePackage());
    auto* layer = rig.routing->interaction();
    ASSERT_NE (layer, nullptr);
    EXPECT_EQ (layer->getParentComponent(), &rig.host);
    EXPECT_EQ (layer->getBounds(), rig.host.getLocalBounds());

    // Quad and frame are recorded before the move, because after the rebuild the quad must be
    // unchanged while the frame must have shifted.
    const auto residentQuad = quadCorners (controlWithId (rig.routing->measuredProjection(), board::saturationDrive));
    const auto residentFrame = rig.boundsOnPage (board::saturationDrive);

    // Saturation dropped from 128 to 388; lo-fi gives way to 128.
    rig.board.page->choosePedalPosition (board::saturation, 2);
    ASSERT_EQ (rig.livePositions()[board::saturation], 388);

    // Both pedals that changed places are affected, the one dropped and the one that gave way. The
    // modulation knob on an unmoved pedal and the synth tab, which is in no module, stay enabled.
    const struct
    {
        const char* sourceId;
        bool enabled;
    } beforeRebuild[] = { { board::saturationDrive, false }, { board::saturationTitle, false },
                          { board::lofiDrift, false }, { board::modRate, true }, { board::synthTab, true } };
    for (const auto& c : beforeRebuild)
    {
        SCOPED_TRACE (c.sourceId);
        const auto target = rig.routing->resolve (c.sourceId, {});
        ASSERT_FALSE (target.isAbsent());
        EXPECT_EQ (target.enabled, c.enabled);
    }

    // The picture still shows the old order: the rebuilt layer keeps the
    // pedal's quad where the picture has it and frames the moved widget.
    rig.routing->rebuildProjection();
    // The rebuild puts a new layer in place of the old one, so the pointer is fetched again before
    // it is used for hit testing.
    ASSERT_NE (rig.routing->interaction(), layer);
    layer = rig.routing->interaction();
    const auto moved = controlWithId (rig.routing->measuredProjection(), board::saturationDrive);
    // The shift is the pedal's own travel, 388 - 128 = 260. The frame follows the widget on the
    // page, whereas the quad stays where the picture shows the pedal.
    EXPECT_EQ ((int) moved["frameNativeDocument"]["x"], residentFrame.getX() + 260);
    EXPECT_EQ (quadCorners (moved), residentQuad);
    EXPECT_EQ (rig.routing->projectedPositions(), rig.livePositions());
    EXPECT_TRUE (rig.routing->resolve (board::saturationDrive, {}).enabled);

    // The point lies in the old place of the pedal in the picture, yet the hit reaches the widget
    // that now stands 260 further right on the board.
    const auto hit = layer->hitAt (centreOf (residentQuad));
    EXPECT_EQ (hit.sourceId, board::saturationDrive);
    EXPECT_EQ (hit.target.component.getComponent(), &rig.widget (board::saturationDrive));
    EXPECT_TRUE (hit.target.enabled);
}

TEST (EffectsInputRouting, NothingIsDisabledWhileAPedalIsDragged)
{
    EffectsRoutingRig rig;
    rig.adopt (rig.makePackage());

    SyntheticMouse mouse (rig.board.child ("r73.effects.drag-face.2"));
    mouse.press ({ 20.0f, 300.0f });
    mouse.dragTo (300.0f, 0.0f);
    ASSERT_TRUE (rig.board.page->isDragging());
    // Live and projected positions already differ here, which is the very state that disables
    // controls after a drop. Only the running drag keeps them enabled, so a gesture is not cut off
    // under the pointer.
    ASSERT_NE (rig.livePositions(), rig.routing->projectedPositions());

    EXPECT_TRUE (rig.routing->resolve (board::saturationDrive, {}).enabled);
    EXPECT_TRUE (rig.routing->resolve (board::lofiDrift, {}).enabled);
    mouse.release();
}

// The pedal is moved before the package is adopted, so the layer is built for the live positions
// and the rule for dropped pedals does not apply. What remains is the rule for widgets that follow
// their module, and it needs three things at once: selectable destinations, a grounded marker and
// views of another order.
TEST (EffectsInputRouting, FollowingWidgetsAreDisabledOnlyUnderAGroundedPackageWithOtherViews)
{
    const struct
    {
        const char* name;
        bool selectsDestinations;
        ReorderPresentation presentation;
        bool viewsMatchLive;
        bool titleEnabled;
    } cases[] = {
        { "grounded, views of the old order", true, ReorderPresentation::GroundedMarker, false, false },
        { "grounded, views of the live order", true, ReorderPresentation::GroundedMarker, true, true },
        { "translated, views of the old order", true, ReorderPresentation::Translated, false, true },
        { "grounded, one view per pedal", false, ReorderPresentation::GroundedMarker, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh rig per row starts from the default pedal order, so the move below has the same
        // effect each time.
        EffectsRoutingRig rig;
        rig.board.page->choosePedalPosition (board::saturation, 2);

        PackageShape shape;
        shape.selectsDestinations = c.selectsDestinations;
        shape.presentation = c.presentation;
        // With resident set to the live positions, the views show the order the board already has,
        // and the title has no reason to be disabled.
        if (c.viewsMatchLive)
            shape.resident = rig.livePositions();
        // One view per pedal: the picture shows the pedals where the board has them.
        rig.presented = c.selectsDestinations ? shape.resident : rig.livePositions();
        rig.adopt (rig.makePackage (shape));
        ASSERT_NE (rig.routing->interaction(), nullptr);

        // The title follows the module; the knob beside it does not.
        ASSERT_TRUE ((bool) rig.widget (board::saturationTitle).getProperties()["projectedFollowNativeMovement"]);
        // The title carries the follow property and changes with the case. The knob of the same
        // pedal is checked in every row to show that the pedal as a whole is not disabled.
        EXPECT_EQ (rig.routing->resolve (board::saturationTitle, {}).enabled, c.titleEnabled);
        EXPECT_TRUE (rig.routing->resolve (board::saturationDrive, {}).enabled);
    }
}

// The chassis control is recorded under a prefixed synth page id. Measuring must match it to its
// rail row and replace both id and ref with the board's, so the old ref IMG-1 is gone afterwards.
TEST (EffectsInputRouting, RailControlsRecordedOnTheSynthPageTakeTheBoardsIds)
{
    EffectsRoutingRig rig;
    const auto& row = fx::railAliases[1];
    const juce::Rectangle<int> frame (114, 540, 430, 64);

    PackageShape shape;
    shape.extraChassis.add (routingControl (juce::String ("r54-icon-") + row.mainSourceId, "IMG-1", frame));
    // This id matches no rail row. It must come through under its own name, neither dropped nor
    // renamed.
    shape.extraChassis.add (routingControl ("r62-glyph-never-on-any-page", "IMG-2", { 1, 1, 2, 2 }));
    rig.package = rig.makePackage (shape);
    rig.routing->rebuildModuleIndex();

    const auto measured = rig.routing->measuredGeometry (EffectsSkinPackage::defaultPositions);
    const auto renamed = controlWithId (measured, row.sourceId);
    ASSERT_TRUE (renamed.isObject());
    EXPECT_EQ (renamed["ref"].toString(), row.sourceRef);
    EXPECT_EQ (countControlsWith (measured, "ref", "IMG-1"), 0);
    EXPECT_EQ (countControlsWith (measured, "sourceId", "r62-glyph-never-on-any-page"), 1);
}

/** A template framed at `frame` and drawn at half size from (600, 40). */
juce::var halfSizeTemplate (const juce::String& ref, juce::Rectangle<int> frame)
{
    // A frame 200 wide and 60 high gets a quad from (600, 40) to (700, 70). The offset and the
    // scale both differ from the frame, so a plane that merely copied page coordinates would be
    // noticed.
    return routingControl ("template-" + ref, ref, frame,
                           { 600.0, 40.0, frame.getWidth() * 0.5, frame.getHeight() * 0.5 });
}

// When the artwork has no entry for the header or the dice button, a plane is derived from a
// template control by extending the template's mapping from frame to quad out to the widget's
// corners.
TEST (EffectsInputRouting, UndescribedWidgetsGetPlanesOnTheirTemplatesPlane)
{
    EffectsRoutingRig rig;
    auto* header = rig.board.page->findSourceNode ("r73-one-note-header");
    auto* dice = rig.board.page->findSourceRef ("BU-311");
    ASSERT_NE (header, nullptr);
    ASSERT_NE (dice, nullptr);
    const auto headerBounds = rig.board.page->getLocalArea (header, header->getLocalBounds());
    const auto diceBounds = rig.board.page->getLocalArea (dice, dice->getLocalBounds());

    // The templates are smaller than the widgets, so the widgets reach
    // beyond them: u and v fall outside 0..1 on both sides.
    const auto headerFrame = headerBounds.reduced (headerBounds.getWidth() / 4, headerBounds.getHeight() / 4);
    const auto diceFrame = diceBounds.reduced (diceBounds.getWidth() / 4, diceBounds.getHeight() / 4);

    // Each template is offered alone, so either of the two refs must be enough for its widget. The
    // derived control also has to name the template it came from.
    const struct
    {
        const char* templateRef;
        juce::Rectangle<int> templateFrame, widget;
        juce::String sourceId, ref;
    } cases[] = {
        { "TXT-130", headerFrame, headerBounds, "r73-one-note-header", "R73-ONE-NOTE-HEADER" },
        { "IMG-282", headerFrame, headerBounds, "r73-one-note-header", "R73-ONE-NOTE-HEADER" },
        { "PN-097", diceFrame, diceBounds, dice->getProperties()["r73.sourceId"].toString(), "BU-311" },
        { "PN-107", diceFrame, diceBounds, dice->getProperties()["r73.sourceId"].toString(), "BU-311" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.templateRef);
        PackageShape shape;
        shape.extraChassis.add (halfSizeTemplate (c.templateRef, c.templateFrame));
        rig.package = rig.makePackage (shape);

        const auto measured = rig.routing->measuredGeometry (EffectsSkinPackage::defaultPositions);
        ASSERT_EQ (countControlsWith (measured, "sourceId", c.sourceId), 1);
        const auto plane = controlWithId (measured, c.sourceId);
        EXPECT_EQ (plane["ref"].toString(), c.ref);
        EXPECT_EQ (plane["derivedFromMeasuredPlane"].toString(), c.templateRef);
        const auto& frame = plane["frameNativeDocument"];
        EXPECT_EQ (juce::Rectangle<int> (frame["x"], frame["y"], frame["width"], frame["height"]), c.widget);

        // The template's plane maps its frame linearly onto the half-size
        // quad; the widget's corners land where that mapping puts them.
        const auto f = c.templateFrame.toDouble();
        const auto w = c.widget.toDouble();
        const std::array<juce::Point<double>, 4> widgetCorners { w.getTopLeft(), w.getTopRight(), w.getBottomRight(),
                                                                 w.getBottomLeft() };
        const auto corners = quadCorners (plane);
        for (std::size_t i = 0; i < 4; ++i)
        {
            const auto u = (widgetCorners[i].x - f.getX()) / f.getWidth();
            const auto v = (widgetCorners[i].y - f.getY()) / f.getHeight();
            // These two checks guard the set-up: if the corners lay inside the template, a mapping
            // that clamps u and v to 0..1 would pass unnoticed.
            EXPECT_TRUE (u < 0.0 || u > 1.0) << i;
            EXPECT_TRUE (v < 0.0 || v > 1.0) << i;
            // With u = -0.5 and a template 200 wide, the corner lands at 600 - 0.5 * 200 * 0.5 =
            // 550, to the left of the template's own quad.
            EXPECT_NEAR (corners[i].x, 600.0 + u * f.getWidth() * 0.5, 1e-6) << i;
            EXPECT_NEAR (corners[i].y, 40.0 + v * f.getHeight() * 0.5, 1e-6) << i;
        }
    }
}

// A derived plane only fills a gap. The counts separate the outcomes: 0 means nothing was made, 1
// means a single entry, and 2 would mean a plane was added beside an existing description.
TEST (EffectsInputRouting, NoPlaneWhenTheWidgetIsDescribedOrNoTemplateExists)
{
    EffectsRoutingRig rig;
    const auto headerBounds = rig.boundsOnPage ("r73-one-note-header");
    const auto& diceRow = railRowWithRef ("BU-311");
    const auto diceBounds = rig.boundsOnPage (diceRow.sourceId);

    const struct
    {
        const char* name;
        juce::Array<juce::var> chassis;
        int headers, dice;
    } cases[] = {
        { "no templates", {}, 0, 0 },
        { "header described already",
          { halfSizeTemplate ("TXT-130", headerBounds),
            routingControl ("r73-one-note-header", "R73-ONE-NOTE-HEADER", headerBounds) },
          1, 0 },
        // Recorded under the synth page's id, renamed to the board's dice button.
        { "dice button described already",
          { halfSizeTemplate ("PN-097", diceBounds), routingControl (diceRow.mainSourceId, "BU-300", diceBounds) },
          0, 1 },
        { "both templates, neither described",
          { halfSizeTemplate ("TXT-130", headerBounds), halfSizeTemplate ("PN-107", diceBounds) }, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PackageShape shape;
        shape.extraChassis = c.chassis;
        rig.package = rig.makePackage (shape);
        const auto measured = rig.routing->measuredGeometry (EffectsSkinPackage::defaultPositions);
        EXPECT_EQ (countControlsWith (measured, "sourceId", "r73-one-note-header"), c.headers);
        // Counted by ref, because a control renamed from the synth page and a derived plane would
        // both carry BU-311. The recorded BU-300 must have been replaced for the third row to
        // reach 1.
        EXPECT_EQ (countControlsWith (measured, "ref", "BU-311"), c.dice);
    }
}

// A template of zero width offers nothing to divide by when u is worked out. Measuring throws, and
// the rebuild must pass the exception on before it replaces the layer or the measured projection.
TEST (EffectsInputRouting, ATemplateWithoutAreaFailsAndKeepsThePreviousLayer)
{
    EffectsRoutingRig rig;
    rig.adopt (rig.makePackage());
    auto* layer = rig.routing->interaction();
    ASSERT_NE (layer, nullptr);
    const auto measuredBefore = juce::JSON::toString (rig.routing->measuredProjection());

    PackageShape shape;
    // Only the frame is empty. The quad is given explicitly, so the failure comes from the frame's
    // missing width and not from the quad.
    shape.extraChassis.add (routingControl ("template-header", "TXT-130", { 100, 700, 0, 20 }, { 600, 40, 30, 10 }));
    // The package is set directly, not through adopt, because adopt would rebuild at once and
    // throw before the checks below.
    rig.package = rig.makePackage (shape);

    EXPECT_EQ (failureOf ([&] { rig.routing->measuredGeometry (EffectsSkinPackage::defaultPositions); }),
               "Missing parent plane frame");
    EXPECT_THROW (rig.routing->rebuildProjection(), std::invalid_argument);
    EXPECT_EQ (rig.routing->interaction(), layer);
    EXPECT_EQ (juce::JSON::toString (rig.routing->measuredProjection()), measuredBefore);
}

// Press and release on the picture are forwarded separately, and the session's callback runs after
// each, hence at least 2 dispatches. The pressed control stays captured from press to release.
TEST (EffectsInputRouting, EveryForwardedEventReachesTheSession)
{
    EffectsRoutingRig rig;
    rig.adopt (rig.makePackage());
    auto* layer = rig.routing->interaction();
    const auto quad = quadCorners (controlWithId (rig.routing->measuredProjection(), board::modRate));

    SyntheticMouse mouse (*layer);
    mouse.press (centreOf (quad));
    EXPECT_EQ (rig.routing->capturedSourceId(), board::modRate);
    mouse.release();
    EXPECT_GE (rig.dispatches, 2);
    EXPECT_TRUE (rig.routing->capturedSourceId().isEmpty());
}

TEST (EffectsInputRouting, ACallOutNearTheTopKeepsItsHeightAndMayCoverItsControl)
{
    EffectsRoutingRig rig;
    rig.adopt (rig.makePackage());
    auto* layer = rig.routing->interaction();
    ASSERT_NE (layer, nullptr);

    // The box refers to the content without owning it, so both are returned as a pair. The box is
    // the second member and is destroyed first, while its content still exists.
    const auto boxFor = [&] (juce::Rectangle<float> anchor) {
        auto content = std::make_unique<juce::Component>();
        content->setSize (160, 90);
        auto box = std::make_unique<juce::CallOutBox> (*content, juce::Rectangle<int> { 0, 0, 10, 10 }, &rig.host);
        layer->onNativePopup (*box, anchor);
        return std::make_pair (std::move (content), std::move (box));
    };

    // Halves round to even: 300.5 -> 300 and 20.5 -> 20, as an anchor of
    // whole numbers gives; rounding halves up would shift the box.
    auto [content, box] = boxFor ({ 300.5f, 20.5f, 40.0f, 20.0f });
    auto [sameContent, same] = boxFor ({ 300.0f, 20.0f, 40.0f, 20.0f });
    auto [upContent, up] = boxFor ({ 301.0f, 21.0f, 40.0f, 20.0f });
    EXPECT_EQ (box->getBounds(), same->getBounds());
    // The anchor one pixel further on gives a different box. Without this check, the equality
    // above could hold simply because the placement ignores such small shifts.
    EXPECT_NE (box->getBounds(), up->getBounds());

    // With the control only 20 below the top, a box around content 90 high does not fit above it.
    // It is kept below the top margin of 8 and allowed to overlap the control.
    const juce::Rectangle<int> target (300, 20, 40, 20);
    EXPECT_GE (box->getY(), 8);
    EXPECT_TRUE (box->getBounds().intersects (target));
    EXPECT_EQ (rig.host.getChildren().getLast(), up.get());

    for (auto* placed : { box.get(), same.get(), up.get() })
        rig.host.removeChildComponent (placed);
}
} // namespace
