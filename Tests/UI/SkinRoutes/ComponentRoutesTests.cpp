// The route table from a rendered surface inventory to the live components
// of a synthetic artboard: its refusals, the kind each rule gives, what a
// resolve finds on the live tree, and the audit document.

#include "RouteArtboard.h"
#include "RouteInventory.h"

#include "UI/SkinInteraction/ComponentRoutes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using quarmelo::test::RouteArtboard;
using quarmelo::test::RouteInventory;
using quarmelo::test::Surface;
using vornith::skin::r25::ComponentRoutes;

// Gives a projection that can be recognised later by its "tag" property. The var shares ownership
// of the new object by reference count, so nothing has to delete it.
juce::var tagged (const char* tag)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("tag", tag);
    return juce::var (object);
}

// Bundles a live board, the inventory that describes it and the route table built from both.
// Members are destroyed in reverse order, so the table goes first, while the root and the model
// tree it was built from still exist. Keep routes declared last.
struct Routed
{
    // The extra callback runs after the standard surfaces are described and before the table is
    // built, so it can add surfaces, add live components to match them, or change state variants.
    // The default is an empty std::function, which tests false and is skipped.
    explicit Routed (bool r26, const std::function<void (RouteInventory&, RouteArtboard&)>& extra = {})
        : inventory (r26)
    {
        board.describeSurfaces (inventory);
        if (extra)
            extra (inventory, board);
        // Built in the body and held by pointer because the inventory is complete only once extra
        // has run.
        routes = std::make_unique<ComponentRoutes> (board.root, board.rig.model.tree(), inventory.inventory(),
                                                    inventory.projection());
    }

    // Linear search by surface id. The returned reference must not be kept longer than this
    // Routed.
    const ComponentRoutes::Route& route (const juce::String& id) const
    {
        for (const auto& r : routes->getRoutes())
            if (r.sourceId == id)
                return r;
        // Throwing with the id makes a misspelled surface fail its test by name, and spares
        // callers a null check.
        throw std::out_of_range (id.toStdString());
    }

    RouteArtboard board;
    RouteInventory inventory;
    std::unique_ptr<ComponentRoutes> routes;
};

// Turns the constructor's outcome into text that can be compared. Success gives "built", so an
// inventory accepted by mistake shows up as a mismatch with the expected message. Only
// runtime_error is turned into text; another exception type leaves the helper and fails the test.
std::string constructionError (RouteArtboard& board, const juce::var& inventory, const juce::var& projection)
{
    try
    {
        ComponentRoutes routes (board.root, board.rig.model.tree(), inventory, projection);
        return "built";
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
}

// Each case spoils one thing in an inventory that would otherwise fit and expects the exact
// message. The texts are compared whole, so rewording one in the table breaks its case here.
TEST (ComponentRoutes, RefusesInventoriesThatDoNotFit)
{
    // Returns the inventory by value so that a case can go on changing it. The cases place most
    // added surfaces at x 4000, beyond the 2000 wide artboard, where no component can match them
    // by accident.
    const auto withSurface = [] (bool r26, Surface surface)
    {
        RouteInventory inventory (r26);
        inventory.add (std::move (surface));
        return inventory;
    };

    // make is a function, so each inventory is built only when its case runs.
    struct Case
    {
        const char* name;
        std::function<std::pair<juce::var, juce::var>()> make;
        std::string expected;
    };
    const Case cases[] = {
        { "text schema of another kind", [] {
              // The schema may be text or a number, and an unknown value of either sort gets the
              // same message.
              RouteInventory inventory (false);
              inventory.schema = "quarmelo-r25-surface-inventory/v1";
              return std::pair { inventory.inventory(), inventory.projection() };
          }, "Unsupported surface inventory schema" },
        { "schema 2", [] {
              RouteInventory inventory (false);
              inventory.schema = 2;
              return std::pair { inventory.inventory(), inventory.projection() };
          }, "Unsupported surface inventory schema" },
        { "schema 1 with 203 surfaces", [] {
              // 203 is the right size for the r26 form and 198 for the earlier one. This case and
              // the next swap them, which shows that the size is tied to the schema and that
              // neither size is accepted on its own.
              RouteInventory inventory (false);
              return std::pair { inventory.inventory (203), inventory.projection (203) };
          }, "Incomplete surface inventory or projection" },
        { "r26 with 198 surfaces", [] {
              RouteInventory inventory (true);
              return std::pair { inventory.inventory (198), inventory.projection (198) };
          }, "Incomplete surface inventory or projection" },
        { "projection one short", [] {
              // The inventory has its full 198 entries and the projection 197, so the two lists
              // have to be counted separately.
              RouteInventory inventory (false);
              return std::pair { inventory.inventory(), inventory.projection (197) };
          }, "Incomplete surface inventory or projection" },
        { "no projection controls", [] {
              // The projection is an object without a "controls" property. It is refused as
              // incomplete, like a list that is too short.
              RouteInventory inventory (false);
              return std::pair { inventory.inventory(), juce::var (new juce::DynamicObject()) };
          }, "Incomplete surface inventory or projection" },
        { "r26 repeated ref", [&] {
              // The r26 form already carries KN-209 among its conditional surfaces. "twin" is a
              // new id, so only the ref repeats here.
              auto inventory = withSurface (true, { "twin", "KN-209", "knob", { 4000, 0, 5, 5 } });
              return std::pair { inventory.inventory(), inventory.projection() };
          }, "Duplicate R26 surface reference" },
        { "r26 with the delay division menu", [&] {
              // The earlier form accepts this same surface and routes it as an unresolved
              // mismatch, as EachRuleGivesItsKind shows. Only the r26 form refuses it outright.
              auto inventory = withSurface (true, { "delay-division", "MENU-016", "menu", { 4000, 0, 5, 5 } });
              return std::pair { inventory.inventory(), inventory.projection() };
          }, "R26 omits the unbound delay menu" },
        { "r26 without KN-210", [] {
              // Relies on the r26 fixture holding KN-210 at index 1. Renaming the ref, instead of
              // removing the surface, keeps the count right, so the missing ref is all that is
              // left to report.
              RouteInventory inventory (true);
              inventory.surfaces[1].ref = "KN-777";
              return std::pair { inventory.inventory(), inventory.projection() };
          }, "Missing R26 conditional surface" },
        { "empty surface id", [&] {
              // An empty id is reported with the same message as a repeated one.
              auto inventory = withSurface (false, { "", "KN-1", "knob", { 4000, 0, 5, 5 } });
              return std::pair { inventory.inventory(), inventory.projection() };
          }, "Duplicate source surface" },
        { "repeated surface id", [&] {
              // The projection names the id once, so only the repetition is wrong.
              auto inventory = withSurface (false, { "filler-5", "KN-1", "knob", { 4000, 0, 5, 5 } });
              // Control 0 belongs to the surface just added. Renaming it leaves the filler's own
              // control as the only one called "filler-5". The var shares its objects, so the
              // change made through getDynamicObject reaches the projection that is returned.
              auto projection = inventory.projection();
              projection["controls"][0].getDynamicObject()->setProperty ("sourceId", "spare");
              return std::pair { inventory.inventory(), projection };
          }, "Duplicate source surface" },
        { "two controls for one surface", [] {
              RouteInventory inventory (false);
              // Control 1 takes the id of control 0, so filler-0 has two controls and the surface
              // that owned control 1 has none.
              auto projection = inventory.projection();
              projection["controls"][1].getDynamicObject()->setProperty ("sourceId", "filler-0");
              return std::pair { inventory.inventory(), projection };
          }, "Missing or duplicate source projection" },
        { "a fixed component off its frame", [&] {
              // The live button stands at (500, 950): its parent title bar is at y 940 and the
              // button 10 below that. One pixel to the right is enough for a refusal.
              auto inventory = withSurface (false, { "previous", "BU-005", "button", { 501, 950, 30, 30 } });
              return std::pair { inventory.inventory(), inventory.projection() };
          }, "Native geometry differs for BU-005" },
        { "a narrowed preview in the earlier inventory", [&] {
              // The live preview is 128 wide, which the variant's frame matches and the base frame
              // of 208 does not. The earlier form ignores the variant and refuses; the r26 form
              // accepts the same surface in NarrowedPreviewPassesOnItsVariantFrameInTheR26Form.
              auto inventory = withSurface (false, { "preview", "DSP-003", "display", { 200, 120, 208, 60 },
                                                     juce::Array<juce::var> { RouteInventory::variant (
                                                         "osc1.mode", ">=", 0.5,
                                                         [] { auto* p = new juce::DynamicObject();
                                                              p->setProperty ("frameNativeDocument", RouteInventory::frame ({ 200, 120, 128, 60 }));
                                                              return juce::var (p); }()) } });
              return std::pair { inventory.inventory(), inventory.projection() };
          }, "Native geometry differs for DSP-003" },
    };

    for (const auto& c : cases)
    {
        // A new board for each case, so no case depends on what an earlier one did to the
        // components.
        RouteArtboard board;
        const auto [inventory, projection] = c.make();
        EXPECT_EQ (constructionError (board, inventory, projection), c.expected) << c.name;
    }
}

TEST (ComponentRoutes, BothInventoryFormsBuildAtTheirOwnSize)
{
    // The board describes only about a dozen surfaces and the fixture fills up the rest, so these
    // sizes also show that fillers get a route each. The contract must report the same count as
    // the table.
    for (const bool r26 : { false, true })
    {
        Routed routed (r26);
        EXPECT_EQ (routed.routes->getRoutes().size(), r26 ? 203u : 198u);
        EXPECT_EQ (routed.routes->isR26(), r26);
        EXPECT_EQ ((int) routed.routes->contract()["surfaceCount"], r26 ? 203 : 198);
    }
}

TEST (ComponentRoutes, EachRuleGivesItsKind)
{
    // The delay menu can be added only because this is the earlier form; with r26 the constructor
    // would throw.
    Routed routed (false, [] (RouteInventory& inventory, RouteArtboard&) {
        inventory.add ({ "delay-division", "MENU-016", "menu", { 4100, 0, 5, 5 } });
    });

    const struct
    {
        const char* sourceId;
        const char* kind;
        // A null here means the selectors are not checked, while an empty string demands exactly
        // one selector with an empty component id. The piano key needs the second: it is told
        // apart by its MIDI note, not by an id.
        const char* selected;
    } cases[] = {
        { "glide-1", "native-parameter", "osc1.glide" },
        { "sat-knob", "native-parameter", nullptr },
        { "key-c4", "native-midi-key", "" },
        { "lfo-bank-2", "native-editor-bank-cell", "lfo.bank" },
        { "preset-previous", "native-action", "preset.previous" },
        { "scope", "native-dynamic-display", "output.scope" },
        { "sat-grip", "native-rack-reorder", "rack.strip.sat" },
        { "preset-glass", "painted-preset-glass", "title.bar" },
        { "meter-left", "painted-meter", "artboard" },  // a knob on the same frame loses to the meter
        { "meter-right", "painted-meter", "artboard" },
        { "delay-division", "unresolved-render-native-mismatch", nullptr },
        { "nowhere", "unresolved", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto& route = routed.route (c.sourceId);
        EXPECT_EQ (route.kind, c.kind) << c.sourceId;
        if (c.selected != nullptr)
        {
            // Must stay an ASSERT, because front() on an empty list is undefined. A failure ends
            // the whole test, so later cases are not reached.
            ASSERT_EQ (route.selectors.size(), 1u) << c.sourceId;
            EXPECT_EQ (route.selectors.front().componentId, c.selected) << c.sourceId;
        }
    }

    // 60 is the note the board gives its PianoKey.
    EXPECT_EQ (routed.route ("key-c4").selectors.front().midiNote, 60);
    // Cells count from 0. Three tabs share the bank's 300 pixels from x 400, so the second spans
    // 500 to 600, and the surface frame from 502 to 598 lies inside it.
    EXPECT_EQ (routed.route ("lfo-bank-2").cellIndex, 1);
    EXPECT_EQ (routed.route ("meter-right").stateProvider,
               "Artboard::paintMeters/channel1 with UiModel::getOutputMeterLevel and existing peak hold");
    EXPECT_TRUE (routed.route ("meter-left").paintOnly);
    // Paint bounds are in artboard coordinates and equal the surface frame, since the artboard
    // itself paints the meter.
    EXPECT_EQ (routed.route ("meter-left").paintBounds, juce::Rectangle<int> (1872, 206, 20, 220));
    EXPECT_TRUE (routed.route ("delay-division").issue.startsWith ("The render contains a separate DELAY DIVISION menu"));
    EXPECT_EQ (routed.route ("nowhere").issue, "No exact existing native component or paint owner was established.");
    EXPECT_EQ (routed.route ("glide-1").selectors.front().parentId, "osc.panel");
    // Selectors keep bounds relative to the parent: the frame at (796, 234) less the panel's
    // origin (700, 200) gives (96, 34).
    EXPECT_EQ (routed.route ("glide-1").selectors.front().localBounds, juce::Rectangle<int> (96, 34, 28, 28));
}

// Covers three ways to get nothing: an id the inventory never had, a surface with no component
// under it, and a surface whose route is a known mismatch. None of them throws.
TEST (ComponentRoutes, ResolveGivesNothingForUnknownOrUnresolvedSurfaces)
{
    Routed routed (false, [] (RouteInventory& inventory, RouteArtboard&) {
        inventory.add ({ "delay-division", "MENU-016", "menu", { 4100, 0, 5, 5 } });
    });

    for (const auto* id : { "no-such-surface", "nowhere", "delay-division" })
        EXPECT_TRUE (routed.routes->resolve (id).isAbsent()) << id;

    EXPECT_EQ (routed.routes->sourceIdForRef ("BU-005"), "preset-previous");
    // An unknown ref gives an empty string, which a caller has to check before using it as an id.
    EXPECT_EQ (routed.routes->sourceIdForRef ("XX-404"), juce::String());
}

// Regions are in the coordinates of the component that was found, not of the artboard. The cases
// differ in how the region comes about: a whole component, a painted area, or one cell of a larger
// component.
TEST (ComponentRoutes, ResolveFindsTheLiveComponentWithItsRegion)
{
    Routed routed (false);

    const auto glide = routed.routes->resolve ("glide-1");
    EXPECT_EQ (glide.component.getComponent(), routed.board.glide);
    EXPECT_EQ (glide.parameterIds, juce::StringArray { "osc1.glide" });
    // The knob fills its surface, so the region is its full local bounds, starting at (0, 0).
    EXPECT_EQ (glide.region, juce::Rectangle<int> (0, 0, 28, 28));
    EXPECT_TRUE (glide.visible);
    EXPECT_FALSE (glide.paintOnly);

    const auto meter = routed.routes->resolve ("meter-left");
    EXPECT_EQ (meter.component.getComponent(), &routed.board.root);
    EXPECT_TRUE (meter.paintOnly);
    // The component is the root here, so local and artboard coordinates coincide and the frame
    // comes through unchanged.
    EXPECT_EQ (meter.region, juce::Rectangle<int> (1872, 206, 20, 220));

    const auto glass = routed.routes->resolve ("preset-glass");
    EXPECT_EQ (glass.component.getComponent(), routed.board.titleBar);
    EXPECT_TRUE (glass.paintOnly);
    // The glass frame starts at y 950 and the title bar at 940, which leaves 10. The x is
    // unchanged because the bar starts at 0.
    EXPECT_EQ (glass.region, juce::Rectangle<int> (10, 10, 300, 40));
    EXPECT_TRUE (routed.board.titleBar->getLocalBounds().contains (glass.region));

    const auto cell = routed.routes->resolve ("lfo-bank-2");
    EXPECT_EQ (cell.component.getComponent(), routed.board.lfoBank);
    // The cell's frame starts at 502 and the bank at 400, giving 102. Both are at y 300, giving 0.
    EXPECT_EQ (cell.region, juce::Rectangle<int> (102, 0, 96, 20));

    const auto key = routed.routes->resolve ("key-c4");
    EXPECT_EQ (key.component.getComponent(), routed.board.key);
}

// Reordering moves strips after the table is built, so a route must not depend on where the strip
// stands now. The test checks this for a table built before the move and for one built after it.
TEST (ComponentRoutes, AMovedRackStripStillResolvesToItsDragHandle)
{
    Routed routed (false);
    auto& strip = *routed.board.strip;
    const auto& geometry = strip.getGeometry();

    // The strip now sits in the third slot, as after a reorder.
    strip.setTopLeftPosition (geometry.x + 616, geometry.y);

    const auto grip = routed.routes->resolve ("sat-grip");
    EXPECT_EQ (grip.component.getComponent(), &strip);
    // The handle is given relative to the strip's design origin, so the expected region is the
    // same in every slot.
    EXPECT_EQ (grip.region, juce::Rectangle<int> (geometry.handleX - geometry.x, geometry.handleY - geometry.y,
                                                  geometry.handleW, geometry.handleH));
    // Returning the whole strip would make its knobs part of the drag area.
    EXPECT_NE (grip.region, strip.getLocalBounds());

    // A knob on the strip kept its route, and a table built while the strip
    // is away from its slot still matches the knob's design frame.
    const auto [knob, designFrame] = routed.board.stripKnob();
    // stripKnob gives null when no child of the strip names a parameter, and the checks below
    // would then compare against nothing.
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (routed.routes->resolve ("sat-knob").component.getComponent(), knob);

    RouteInventory inventory (false);
    // describeSurfaces places the knob by the strip's design geometry, not its current position,
    // so this inventory has the same knob frame as one made before the move.
    routed.board.describeSurfaces (inventory);
    // Here the knob really stands 616 pixels right of its described frame, so the constructor has
    // to allow for the strip's displacement to match it.
    ComponentRoutes rebuilt (routed.board.root, routed.board.rig.model.tree(), inventory.inventory(), inventory.projection());
    EXPECT_EQ (rebuilt.resolve ("sat-knob").component.getComponent(), knob);
}

TEST (ComponentRoutes, AVisibleCandidateWinsOverAHiddenOneFoundFirst)
{
    // Two knobs for the same parameter stand on one frame under different
    // parents; the first in tree order is hidden.
    RouteArtboard board;
    // Both parents start at (100, 600) and both knobs at (10, 10) inside them, so each knob covers
    // (110, 610) on the artboard, the frame of the one surface added below.
    auto& upper = board.add ("upper", { 100, 600, 200, 100 });
    auto& lower = board.add ("lower", { 100, 600, 200, 100 });
    auto& hidden = board.add ("filter.frequency", { 10, 10, 40, 40 }, &upper);
    auto& shown = board.add ("filter.frequency", { 10, 10, 40, 40 }, &lower);
    // Hides the parent and not the knob, whose own visible flag stays set. The choice therefore
    // has to take the ancestors into account.
    upper.setVisible (false);

    RouteInventory inventory (false);
    inventory.add ({ "cutoff", "KN-010", "knob", { 110, 610, 40, 40 } });
    ComponentRoutes routes (board.root, board.rig.model.tree(), inventory.inventory(), inventory.projection());
    // The hidden knob is kept as a candidate when the table is built; visibility is weighed only
    // at resolve. front() is the cutoff surface, because added surfaces come before the fillers.
    ASSERT_EQ (routes.getRoutes().front().selectors.size(), 2u);

    auto target = routes.resolve ("cutoff");
    EXPECT_EQ (target.component.getComponent(), &shown);
    EXPECT_TRUE (target.visible);

    // With both hidden, the first in tree order is still returned and marked as not visible, so a
    // caller has to look at the flag and not only at the component.
    lower.setVisible (false);
    target = routes.resolve ("cutoff");
    EXPECT_EQ (target.component.getComponent(), &hidden);
    EXPECT_FALSE (target.visible);
}

TEST (ComponentRoutes, TheLastHoldingStateVariantGivesTheProjection)
{
    // osc1.mode starts at 0.
    const struct
    {
        // "<=" and "==" count as not holding even where the numbers agree: with the mode at 0, "<=
        // 1.0" followed by "== 0.0" gives the plain projection.
        const char* firstOp;
        double firstValue;
        const char* secondOp;
        double secondValue;
        // "plain" means that no variant held and the surface's own projection came back.
        const char* expected;
    } cases[] = {
        { ">=", 0.0, ">=", 0.0, "second" },   // both hold: the later wins
        { ">=", 0.0, ">", 0.5, "first" },
        { "<", 0.5, "<=", 1.0, "first" },     // "<=" never matches
        { "<=", 1.0, "==", 0.0, "plain" },
        { ">", 0.0, "<", 0.0, "plain" },
    };

    for (const auto& c : cases)
    {
        // Changes glide-1 in place before the table is built. It is looked up by id because the
        // r26 form puts its conditional surfaces ahead of the board's.
        Routed routed (true, [&] (RouteInventory& inventory, RouteArtboard&) {
            for (auto& surface : inventory.surfaces)
                if (surface.id == "glide-1")
                    surface.stateVariants = juce::Array<juce::var> {
                        RouteInventory::variant ("osc1.mode", c.firstOp, c.firstValue, tagged ("first")),
                        RouteInventory::variant ("osc1.mode", c.secondOp, c.secondValue, tagged ("second")),
                    };
        });
        const auto projection = routed.routes->resolve ("glide-1").projection;
        // The surface's own projection has no "tag", so a missing property is how the plain result
        // is recognised.
        const auto tag = projection.hasProperty ("tag") ? projection["tag"].toString() : juce::String ("plain");
        EXPECT_EQ (tag, c.expected) << c.firstOp << " then " << c.secondOp;
    }
}

// The mode starts at 0, so the variant's condition does not hold, yet its frame still lets the
// surface match the 128 wide preview. Matching looks at variant frames whatever the current state
// is.
TEST (ComponentRoutes, NarrowedPreviewPassesOnItsVariantFrameInTheR26Form)
{
    Routed routed (true, [] (RouteInventory& inventory, RouteArtboard&) {
        auto* narrowed = new juce::DynamicObject();
        narrowed->setProperty ("frameNativeDocument", RouteInventory::frame ({ 200, 120, 128, 60 }));
        inventory.add ({ "preview-1", "DSP-003", "display", { 200, 120, 208, 60 },
                         juce::Array<juce::var> { RouteInventory::variant ("osc1.mode", ">=", 0.5, juce::var (narrowed)) } });
    });

    const auto& route = routed.route ("preview-1");
    EXPECT_EQ (route.kind, "native-dynamic-display");
    // The text is compared whole, spacing included.
    EXPECT_EQ (route.stateProvider,
               "OscillatorPreview::refresh/paint: analog type or WavetableBank table/frame; width changes from208 to128 in wavetable mode");

    // Widening the preview back keeps the route: its width is not part of its identity.
    routed.board.preview->setSize (208, 60);
    EXPECT_EQ (routed.routes->resolve ("preview-1").component.getComponent(), routed.board.preview);
}

// The root is a bare component apart from the board, so it can be destroyed while the model tree
// lives on. meter-left suits this because it resolves to the root itself and needs no child
// component.
TEST (ComponentRoutes, ResolveGivesNothingOnceTheRootIsGone)
{
    RouteInventory inventory (false);
    auto board = std::make_unique<RouteArtboard>();
    board->describeSurfaces (inventory);
    auto root = std::make_unique<juce::Component>();
    root->setBounds (0, 0, 2000, 1000);
    ComponentRoutes routes (*root, board->rig.model.tree(), inventory.inventory(), inventory.projection());
    // Shows that the route worked with the root alive, so the later absence can only come from its
    // destruction.
    EXPECT_FALSE (routes.resolve ("meter-left").isAbsent());

    root.reset();
    EXPECT_TRUE (routes.resolve ("meter-left").isAbsent());
}

// The contract document differs between the two forms in its schema, gap texts and conditional
// surfaces, so both are built and compared side by side. The wording is part of the document's
// format.
TEST (ComponentRoutesContract, WritesTheFixedTextsByteForByte)
{
    Routed earlier (false);
    Routed r26 (true);
    const auto old = earlier.routes->contract();
    const auto current = r26.routes->contract();

    EXPECT_EQ (old["schema"].toString(), "quarmelo-r25-native-component-routes/v1");
    EXPECT_EQ (current["schema"].toString(), "quarmelo-r26-native-component-routes/v1");
    EXPECT_TRUE (old["coverageGaps"][0].toString().startsWith ("The198 initial visible surfaces omit"));
    EXPECT_TRUE (current["coverageGaps"][0].toString().startsWith ("R26 maps the six conditional controls."));
    EXPECT_TRUE (old["coverageGaps"][1].toString().contains ("outside this initial198 inventory"));
    EXPECT_EQ (old["coverageGaps"].size(), 4);

    const auto popups = current["popupContracts"];
    EXPECT_TRUE (popups["pluginMenuSourceNotice"].toString().startsWith ("The existing About label is literal0.4.0;"));
    EXPECT_TRUE (popups["lfoPresetMenu"].toString().contains ("selected bank parameter;18 factory shapes"));
    EXPECT_EQ (popups["lfoFactoryShapes"].size(), 18);
    EXPECT_EQ (popups["lfoFactoryShapes"][17].toString(), "Half-Time Wub");
    // The true argument asks toString for a single line, which lets a whole array be compared with
    // a literal.
    EXPECT_EQ (juce::JSON::toString (popups["envelopeSourceMenu"], true), R"(["OFF", "ENV A", "ENV B", "ENV C", "ENV1", "ENV2"])");

    const auto banks = current["envelopeBanks"];
    ASSERT_EQ (banks.size(), 6);
    // Bank order is not menu order: ENV C is bank 4 but entry 3 of the source menu above, where
    // OFF takes entry 0. The two indices cannot stand in for each other.
    EXPECT_EQ (banks[4]["name"].toString(), "ENV C");
    EXPECT_EQ (banks[0]["parameterIds"].size(), 7);

    const auto conditional = current["conditionalNativeSurfaces"];
    ASSERT_EQ (conditional.size(), 6);
    EXPECT_EQ (juce::JSON::toString (conditional[0]["nativeDocumentFrame"], true), "[796, 234, 28, 28]");
    EXPECT_EQ (conditional[4]["visibleWhen"].toString(), "osc2.mode normalized >=0.5");
    // The r26 form separates being enabled from being visible, while the earlier form equates
    // them. That is also why the property checked last is absent from the earlier document.
    EXPECT_EQ (conditional[4]["enabledWhen"].toString(), "native enabled flag stays true independently of visibility");
    EXPECT_EQ (old["conditionalNativeSurfaces"][4]["enabledWhen"].toString(), "visible");
    EXPECT_EQ (old["conditionalNativeSurfaces"][0]["sourceProjectionStatus"].toString(), "missing from initial198-surface inventory");
    EXPECT_FALSE (old["conditionalNativeSurfaces"][0].hasProperty ("effectiveInteractionWhen"));
}

TEST (ComponentRoutesContract, DescribesEachRouteWithItsLiveState)
{
    // Envelope value displays sit on the envelope editor; the lower row at y 426.
    Routed routed (true, [] (RouteInventory& inventory, RouteArtboard& board) {
        // The editor starts at (1200, 0), so the two displays land at (1210, 410) and (1210, 426)
        // on the artboard. They are 16 high and meet without overlapping, which keeps the rows
        // distinct.
        auto& envelope = board.add ("envelope.editor", { 1200, 0, 300, 500 });
        board.add ("filter.env.attack", { 10, 410, 40, 16 }, &envelope);
        board.add ("filter.env.decay", { 10, 426, 40, 16 }, &envelope);
        inventory.add ({ "env-upper-value", "VAL-100", "value-display", { 1210, 410, 40, 16 } })
            .add ({ "env-lower-value", "VAL-101", "value-display", { 1210, 426, 40, 16 } });
    });

    const auto document = routed.routes->contract();
    // Returns a void var when no route has the id, so the checks that expect a value then fail.
    const auto routeNamed = [&] (const char* id)
    {
        for (const auto& route : *document["routes"].getArray())
            if (route["sourceId"].toString() == id)
                return route;
        return juce::var();
    };

    const auto glide = routeNamed ("glide-1");
    // The document gives frames in artboard coordinates, unlike the selectors, which keep (96, 34)
    // relative to the panel.
    EXPECT_EQ (juce::JSON::toString (glide["documentFrame"], true), "[796, 234, 28, 28]");
    EXPECT_TRUE ((bool) glide["defaultResolved"]);
    EXPECT_TRUE ((bool) glide["defaultEffectiveInteraction"]);
    EXPECT_EQ (juce::JSON::toString (glide["defaultActiveParameterIds"], true), R"(["osc1.glide"])");
    ASSERT_EQ (glide["nativeParameterCandidates"].size(), 1);
    EXPECT_EQ (glide["nativeParameterCandidates"][0]["parameterId"].toString(), "osc1.glide");
    // The issue property is left out for a route without one, not written as an empty string.
    EXPECT_FALSE (glide.hasProperty ("issue"));

    // A selector naming no parameter adds no candidate.
    EXPECT_EQ (routeNamed ("preset-previous")["nativeParameterCandidates"].size(), 0);

    const auto nowhere = routeNamed ("nowhere");
    // An unresolved route still gets its full set of default fields, with false flags and an empty
    // region, so a reader of the document need not test for their presence.
    EXPECT_FALSE ((bool) nowhere["defaultResolved"]);
    EXPECT_FALSE ((bool) nowhere["defaultVisible"]);
    EXPECT_FALSE ((bool) nowhere["defaultEnabled"]);
    EXPECT_EQ (juce::JSON::toString (nowhere["defaultRegion"], true), "[0, 0, 0, 0]");
    EXPECT_EQ (nowhere["issue"].toString(), "No exact existing native component or paint owner was established.");

    bool listedUnresolved = false;
    for (const auto& entry : *document["unresolved"].getArray())
        listedUnresolved = listedUnresolved || entry["sourceId"].toString() == "nowhere";
    EXPECT_TRUE (listedUnresolved);
    int withIssue = 0;
    for (const auto& route : routed.routes->getRoutes())
        withIssue += route.kind.startsWith ("unresolved") ? 1 : 0;
    EXPECT_EQ (document["unresolved"].size(), withIssue);

    EXPECT_EQ (juce::JSON::toString (routeNamed ("env-upper-value")["activeBankIndices"], true), "[0, 1, 2, 3, 4, 5]");
    // Only banks 3 and 5 use the lower row, so a display at y 426 is active for those two, while
    // one at y 410 is active for all six.
    EXPECT_EQ (juce::JSON::toString (routeNamed ("env-lower-value")["activeBankIndices"], true), "[3, 5]");
    EXPECT_TRUE (routeNamed ("env-lower-value")["bankRule"].toString().startsWith ("EnvelopePanel::lowerBank"));
    EXPECT_FALSE (glide.hasProperty ("activeBankIndices"));
}
} // namespace
