// The route target, adopting projections, the fit of the picture into the
// layer and the hit test, on a synthetic native page.

#include "InteractionRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace
{
using quarmelo::test::Log;
using quarmelo::test::ProjectionWriter;
using quarmelo::test::Routes;
using quarmelo::test::SpyWidget;
using vornith::skin::r25::ComponentRoutes;
using vornith::skin::r27::ProjectedInteraction;

TEST (RouteTarget, ADefaultTargetIsTheEmptyOne)
{
    const ComponentRoutes::Target target;
    EXPECT_TRUE (target.isAbsent());
    EXPECT_EQ (target.component.getComponent(), nullptr);
    EXPECT_TRUE (target.region.isEmpty());
    EXPECT_EQ (target.region, juce::Rectangle<int>());
    EXPECT_TRUE (target.parameterIds.isEmpty());
    EXPECT_TRUE (target.stateProvider.isEmpty());
    EXPECT_TRUE (target.projection.isVoid());
    EXPECT_FALSE (target.visible);
    EXPECT_FALSE (target.enabled);
    EXPECT_FALSE (target.paintOnly);
}

TEST (RouteTarget, ADeletedComponentReadsAsAbsentWhateverTheOtherFieldsSay)
{
    auto widget = std::make_unique<juce::Component>();
    // Region, parameter id and two flags are all filled in, so nothing but the component is left
    // to decide whether the target is absent.
    const ComponentRoutes::Target target { widget.get(), { 0, 0, 10, 10 }, { "filter.frequency" }, "x", {}, true, true, false };
    // The copy is taken while the widget still lives, so its own reference has to notice the
    // deletion as well.
    const auto copy = target;
    EXPECT_FALSE (target.isAbsent());
    widget.reset();
    EXPECT_TRUE (target.isAbsent());
    EXPECT_TRUE (copy.isAbsent());
}

// makeLayer builds from the writer and routes as they stand at the call, so a test that needs
// other controls changes them first. Routes and widgets stay live afterwards and may be changed
// under a finished layer.
struct ProjectedPage : ::testing::Test, quarmelo::test::ProjectedPageRig
{
};

TEST_F (ProjectedPage, TheLayerIsNamedAndTakesClicksButNoChildrenOrFocus)
{
    auto layer = makeLayer();
    EXPECT_EQ (layer->getComponentID(), "quarmelo.r27.projected-interaction");
    // Both flags start at the opposite of the expected answer, so a getter that wrote nothing
    // would fail.
    bool clicksOnThis = false, clicksOnChildren = true;
    layer->getInterceptsMouseClicks (clicksOnThis, clicksOnChildren);
    EXPECT_TRUE (clicksOnThis);
    EXPECT_FALSE (clicksOnChildren);
    EXPECT_FALSE (layer->getWantsKeyboardFocus());
    EXPECT_TRUE (layer->isValid());
}

/** One way of spoiling the projection, and the text it must be refused with. */
struct Refusal
{
    const char* name;
    // Gets a private writer and the projection already written from it. A row either edits the
    // projection in place or changes the writer, and then it must write the projection again for
    // the change to count.
    std::function<void (ProjectionWriter&, juce::var&)> spoil;
    const char* message;
};

// The reference points into the array the projection holds, so an edit through it changes the
// projection itself.
juce::var& firstControl (juce::var& projection) { return projection["controls"].getArray()->getReference (0); }

void setControlKey (juce::var& projection, const char* key, const juce::var& value)
{
    firstControl (projection).getDynamicObject()->setProperty (key, value);
}

const Refusal refusals[] = {
    { "no framing", [] (ProjectionWriter&, juce::var& p) { p.getDynamicObject()->removeProperty ("framing"); },
      "Missing full render size or crop" },
    { "crop of three", [] (ProjectionWriter&, juce::var& p) { p["framing"].getDynamicObject()->setProperty ("crop", juce::Array<juce::var> { 0, 0, 10 }); },
      "Missing full render size or crop" },
    { "crop moved right", [] (ProjectionWriter& w, juce::var& p) { w.crop = { 1, 0, 800, 600 }; p = w.write(); },
      "Crop escapes the full render" },
    { "crop of no width", [] (ProjectionWriter& w, juce::var& p) { w.crop = { 0, 0, 0, 600 }; p = w.write(); },
      "Crop escapes the full render" },
    { "crop above the render", [] (ProjectionWriter& w, juce::var& p) { w.crop = { 0, -1, 800, 600 }; p = w.write(); },
      "Crop escapes the full render" },
    { "crop given as text", [] (ProjectionWriter&, juce::var& p) { p["framing"].getDynamicObject()->setProperty ("crop", juce::Array<juce::var> { "0", 0, 10, 10 }); },
      "Non-finite projection coordinate" },
    { "one control short", [] (ProjectionWriter& w, juce::var& p) { w.controls.remove (1); p = w.write(); },
      "Incomplete projection routes" },
    { "controls not a list", [] (ProjectionWriter&, juce::var& p) { p.getDynamicObject()->setProperty ("controls", "knob"); },
      "Incomplete projection routes" },
    { "duplicate source id", [] (ProjectionWriter&, juce::var& p) {
          // The ref is changed along with the id so that the two still agree. A ref that disagrees
          // is refused with the same text, and the row would then not show that the repeated id is
          // noticed.
          auto& second = p["controls"].getArray()->getReference (1);
          second.getDynamicObject()->setProperty ("sourceId", "knob");
          second.getDynamicObject()->setProperty ("ref", "ref.knob"); },
      "Unknown or duplicate projection source" },
    { "empty source id", [] (ProjectionWriter&, juce::var& p) { setControlKey (p, "sourceId", ""); setControlKey (p, "ref", "ref."); },
      "Unknown or duplicate projection source" },
    { "ref of another control", [] (ProjectionWriter&, juce::var& p) { setControlKey (p, "ref", "ref.button"); },
      "Unknown or duplicate projection source" },
    { "plane refused", [] (ProjectionWriter&, juce::var& p) { setControlKey (p, "sourcePlaneQuadFullPixels", juce::Array<juce::var> { 1, 2 }); },
      "Interaction plane needs four ordered corners" },
    { "state variant refused", [] (ProjectionWriter&, juce::var& p) {
          auto* variant = new juce::DynamicObject();
          // The variant's projection is an empty object, so its first coordinate is already
          // missing. The text shows that variants are checked when the projection is adopted, not
          // when a widget first takes their size.
          variant->setProperty ("projection", juce::var (new juce::DynamicObject()));
          setControlKey (p, "stateVariants", juce::Array<juce::var> { juce::var (variant) }); },
      "Non-finite projection coordinate" },
};

TEST_F (ProjectedPage, EveryRefusalHasItsTextAndKeepsTheProjectionInForce)
{
    auto layer = makeLayer();
    // The picture is twice the page, so (80, 80) is page point (40, 40), the middle of a knob that
    // spans 20 to 60. The hit is kept because its anchor is compared again after each refusal.
    const auto knobCentre = layer->hitAt ({ 80.0f, 80.0f });
    ASSERT_EQ (knobCentre.sourceId, "knob");

    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.name);
        // A fresh copy for each row keeps one row's crop or missing control out of the next.
        auto spoiltWriter = writer;
        // Copying a juce::var that holds an object shares the object, so copying the writer alone
        // would leave setControlKey editing the fixture's controls.
        for (auto& control : spoiltWriter.controls)
            control = control.clone(); // the writer's own controls stay sound
        auto projection = spoiltWriter.write();
        refusal.spoil (spoiltWriter, projection);
        // On a finished layer a refusal is a false return with a text in error(), and the old
        // projection goes on answering. In the constructor there is no old one to keep, so the
        // refusal is thrown as std::invalid_argument.
        EXPECT_FALSE (layer->setProjection (projection));
        EXPECT_EQ (layer->error(), refusal.message);
        EXPECT_EQ (layer->hitAt ({ 80.0f, 80.0f }).sourceId, "knob");
        EXPECT_EQ (layer->projectedBounds ("knob"), knobCentre.anchor);
    }

    // Adopting a sound projection must also clear the text left by the last refused row.
    EXPECT_TRUE (layer->setProjection (writer.write()));
    EXPECT_TRUE (layer->error().isEmpty());
}

TEST_F (ProjectedPage, AnAcceptedCropTakesTheWholeRender)
{
    // The crop ends exactly on the render's edges, 0 + 1920 = 1920 and 0 + 1080 = 1080, so the
    // limit itself is allowed.
    writer.crop = { 0, 0, 1920, 1080 };
    writer.fullSize = { 1920, 1080 };
    auto layer = makeLayer();
    EXPECT_TRUE (layer->error().isEmpty());
}

TEST_F (ProjectedPage, TheReplacementCheckRefusesWithItsOwnText)
{
    auto layer = makeLayer();
    auto routing = routes.routing (2);
    // The check runs for the first projection too, inside the constructor. It throws a
    // runtime_error, which reaches the caller as invalid_argument with the same text.
    routing.checkReplacement = [] (const juce::var&) { throw std::runtime_error ("Skin projection replacement needs a new measured adapter"); };
    EXPECT_THROW (ProjectedInteraction (host, std::move (routing), writer.write()), std::invalid_argument);

    try
    {
        // The first routing was moved into the constructor above, so this attempt needs its own.
        auto refusing = routes.routing (2);
        refusing.checkReplacement = [] (const juce::var&) { throw std::runtime_error ("not this one"); };
        ProjectedInteraction refused (host, std::move (refusing), writer.write());
        FAIL() << "the projection was adopted";
    }
    catch (const std::invalid_argument& refusal)
    {
        EXPECT_STREQ (refusal.what(), "not this one");
    }
}

TEST_F (ProjectedPage, ARoutingWithoutResolverOrRoutesIsRefused)
{
    auto noResolver = routes.routing (2);
    noResolver.resolve = nullptr;
    auto noRoutes = routes.routing (0);
    // Pointers are listed because the elements of an initializer list are const, and each routing
    // has to be moved into the layer.
    for (auto* routing : { &noResolver, &noRoutes })
    {
        try
        {
            ProjectedInteraction refused (host, std::move (*routing), writer.write());
            FAIL() << "the projection was adopted";
        }
        catch (const std::invalid_argument& refusal)
        {
            EXPECT_STREQ (refusal.what(), "Native route owner is unavailable");
        }
    }
}

TEST (ProjectedFit, TheCropIsScaledToFitAndCentred)
{
    Log log;
    juce::Component host;
    host.setBounds (0, 0, 2000, 1000);
    SpyWidget page ("page", log);
    host.addAndMakeVisible (page);
    page.setBounds (0, 0, 2000, 1000);
    Routes routes;
    routes.routes["page"] = { &page, {} };
    ProjectionWriter writer;
    // Page and render have the same size here, so the writer's usual doubling is switched off.
    writer.scale = 1.0;
    writer.crop = { 0, 0, 2000, 1000 };
    writer.fullSize = { 2000, 1000 };
    writer.add ("page", { 0, 0, 2000, 1000 });

    ProjectedInteraction layer (host, routes.routing (1), writer.write());
    // The width allows 1000 / 2000 = 0.5 and the height 600 / 1000 = 0.6; the smaller one is used
    // so that the whole crop fits. The picture is then 500 high, and the 100 left over is split
    // into 50 above and 50 below.
    layer.setBounds (0, 0, 1000, 600);
    layer.setVisible (true);

    // s = 0.5, ox = 0, oy = 50.
    const auto drawn = layer.projectNativePoint ("page", { 1000.0f, 500.0f });
    ASSERT_TRUE (drawn.has_value());
    EXPECT_NEAR (drawn->x, 500.0f, 1e-3f);
    EXPECT_NEAR (drawn->y, 300.0f, 1e-3f);
    const auto bounds = layer.projectedBounds ("page");
    EXPECT_NEAR (bounds.getY(), 50.0f, 1e-3f);
    EXPECT_NEAR (bounds.getBottom(), 550.0f, 1e-3f);
    EXPECT_NEAR (bounds.getWidth(), 1000.0f, 1e-3f);

    // The way back undoes the same fit: (300 - 50) / 0.5 = 500. In the margin, (40 - 50) / 0.5 =
    // -20 lies above the crop.
    const auto hit = layer.hitAt ({ 500.0f, 300.0f });
    EXPECT_EQ (hit.sourceId, "page");
    EXPECT_NEAR (hit.point.x, 1000.0f, 1e-2f);
    EXPECT_NEAR (hit.point.y, 500.0f, 1e-2f);
    EXPECT_FALSE (layer.hitAt ({ 500.0f, 40.0f }).isHit()) << "the margin maps outside the crop";

    // A layer without size has no scale, so the answer is no point at all instead of one at the
    // origin.
    layer.setSize (0, 0);
    EXPECT_FALSE (layer.projectNativePoint ("page", { 1000.0f, 500.0f }).has_value());
}

TEST_F (ProjectedPage, APointInsideAControlHitsItsWidgetInWidgetCoordinates)
{
    auto layer = makeLayer();
    const auto hit = layer->hitAt ({ 50.0f, 70.0f }); // root (25, 35)
    ASSERT_TRUE (hit.isHit());
    EXPECT_EQ (hit.sourceId, "knob");
    EXPECT_EQ (hit.target.component.getComponent(), &knob);
    // Page point (25, 35) less the knob's corner (20, 20).
    EXPECT_EQ (hit.point, juce::Point<float> (5.0f, 15.0f));
    EXPECT_NEAR (hit.anchor.getX(), 40.0f, 1e-3f);
    EXPECT_NEAR (hit.anchor.getWidth(), 80.0001f, 1e-3f);
    EXPECT_FALSE (layer->hitAt ({ 30.0f, 70.0f }).isHit()) << "left of the knob";
    EXPECT_FALSE (layer->hitAt ({ -1.0f, 70.0f }).isHit()) << "outside the layer";
}

TEST_F (ProjectedPage, TheWidgetDrawnOnTopTakesTheHit)
{
    // A second knob over the first, added later, and a child of the first
    // knob lying under it: later siblings are drawn above earlier ones.
    SpyWidget cover ("cover", log), inner ("inner", log);
    host.addAndMakeVisible (cover);
    cover.setBounds (30, 30, 40, 40);
    knob.addAndMakeVisible (inner);
    inner.setBounds (10, 10, 30, 30);
    routes.routes["cover"] = { &cover, {} };
    routes.routes["inner"] = { &inner, {} };
    // A second route to the same widget gives two controls with equal child paths, which only
    // their order in the projection can separate.
    routes.routes["twin"] = { &knob, {} };
    writer.controls.clear();
    // Page point (45, 45) lies in all four controls. Taking the first listed would give inner and
    // the last listed twin, so cover can only win by the order of the child components.
    writer.add ("inner", { 30, 30, 30, 30 });
    writer.add ("knob", { 20, 20, 40, 40 });
    writer.add ("cover", { 30, 30, 40, 40 });
    writer.add ("twin", { 20, 20, 40, 40 });
    auto layer = makeLayer();

    EXPECT_EQ (layer->hitAt ({ 90.0f, 90.0f }).sourceId, "cover") << "path [2] over [0, 0]";
    EXPECT_EQ (layer->hitAt ({ 50.0f, 50.0f }).sourceId, "knob") << "equal paths: the earlier control";
    // The hidden cover drops out. Of the rest, inner has path [0, 0] and the knob [0]; the longer
    // path is the child, drawn over its parent.
    cover.setVisible (false);
    EXPECT_EQ (layer->hitAt ({ 90.0f, 90.0f }).sourceId, "inner") << "a child over its parent";
}

TEST_F (ProjectedPage, AWidgetThatRefusesThePointPassesItToTheOneBelow)
{
    SpyWidget dial ("dial", log);
    host.addAndMakeVisible (dial);
    dial.setBounds (20, 20, 40, 40);
    // Layer point (42, 42) is page point (21, 21), 19 from the centre on both axes and so about
    // 26.9 away. That is inside the dial's square but outside its circle of radius 20.
    dial.round = true;
    routes.routes["dial"] = { &dial, {} };
    writer.add ("dial", { 20, 20, 40, 40 });
    auto layer = makeLayer();

    EXPECT_EQ (layer->hitAt ({ 80.0f, 80.0f }).sourceId, "dial") << "the centre";
    EXPECT_EQ (layer->hitAt ({ 42.0f, 42.0f }).sourceId, "knob") << "a corner falls through";
}

TEST_F (ProjectedPage, AStateVariantIsChosenByTheWidgetsSize)
{
    writer.controls.clear();
    writer.addWithVariants ("knob", { 20, 20, 40, 40 }, { { 20, 20, 60.005, 40 }, { 20, 20, 60, 40 } });
    // clear() removed the button as well, and a projection that leaves out a routed control is
    // refused as incomplete.
    writer.add ("button", { 100, 20, 60, 20 });
    auto layer = makeLayer();

    const auto near = [&] (juce::Rectangle<float> a, float x, float w) { return std::abs (a.getX() - x) < 1e-2f && std::abs (a.getWidth() - w) < 1e-2f; };
    EXPECT_TRUE (near (layer->projectedBounds ("knob"), 40.0f, 80.0f)) << "the base plane";

    knob.setSize (60, 40); // within 0.01 of the first variant, which wins
    EXPECT_TRUE (near (layer->projectedBounds ("knob"), 40.0f, 120.0f));
    // Page point (75, 25) is beyond the base plane, which ends at 60, so the hit test must choose
    // the same variant as projectedBounds.
    EXPECT_EQ (layer->hitAt ({ 150.0f, 50.0f }).sourceId, "knob");

    // A width of 50 fits neither 40 nor 60. The widget then takes no input, since another size's
    // plane would give it wrong coordinates.
    knob.setSize (50, 40); // no plane of that size
    EXPECT_TRUE (layer->projectedBounds ("knob").isEmpty());
    EXPECT_FALSE (layer->hitAt ({ 50.0f, 50.0f }).isHit());
}

TEST_F (ProjectedPage, ADisabledWidgetGivesOnlyItsTooltipAndAPaintOnlyOneNeither)
{
    knob.tooltip = "CUTOFF";
    auto layer = makeLayer();
    EXPECT_EQ (layer->tooltipAt ({ 50.0f, 50.0f }), "CUTOFF");

    knob.setEnabled (false);
    EXPECT_FALSE (layer->hitAt ({ 50.0f, 50.0f }).isHit());
    EXPECT_EQ (layer->tooltipAt ({ 50.0f, 50.0f }), "CUTOFF");

    knob.setEnabled (true);
    // The flag is changed after the layer was built and still counts, because the route is
    // resolved again for each query.
    routes.routes["knob"].paintOnly = true;
    EXPECT_FALSE (layer->hitAt ({ 50.0f, 50.0f }).isHit());
    EXPECT_EQ (layer->tooltipAt ({ 50.0f, 50.0f }), "");

    // Cleared again so that hiding the knob is the only cause left for the empty tooltip.
    routes.routes["knob"].paintOnly = false;
    knob.setVisible (false);
    EXPECT_EQ (layer->tooltipAt ({ 50.0f, 50.0f }), "");
}

TEST_F (ProjectedPage, ScreenBoundsOfANativeComponent)
{
    juce::Component child, stranger;
    knob.addAndMakeVisible (child);
    child.setBounds (5, 5, 10, 10);
    host.addAndMakeVisible (stranger);
    auto layer = makeLayer();
    layer->setTopLeftPosition (7, 9); // not on a desktop: screen = its own origin

    // The drawn corner (40, 40) plus the layer's origin (7, 9) gives (47, 49). The right edge just
    // past 120 rounds out to 121, hence 81 and not 80.
    const auto knobArea = layer->projectedScreenBoundsFor (knob);
    EXPECT_EQ (knobArea, juce::Rectangle<int> (47, 49, 81, 81)) << "anchor 40..120.0001 rounded outwards";
    EXPECT_EQ (layer->projectedScreenBoundsFor (child), knobArea) << "a child takes its mapped ancestor's";
    EXPECT_TRUE (layer->projectedScreenBoundsFor (stranger).isEmpty());
    // The search for a mapped component goes up through the parents only, so the host does not
    // take the area of the knob inside it.
    EXPECT_TRUE (layer->projectedScreenBoundsFor (host).isEmpty());

    layer->setEnabled (false);
    EXPECT_TRUE (layer->projectedScreenBoundsFor (knob).isEmpty());
    layer->setEnabled (true);
    layer->setVisible (false);
    EXPECT_TRUE (layer->projectedScreenBoundsFor (knob).isEmpty());
}

TEST_F (ProjectedPage, TheLayerFollowsAWidgetThatMovesWithoutBeingTold)
{
    auto layer = makeLayer();
    knob.setTopLeftPosition (200, 200);
    // Nothing is cached: the picture's point over the widget's new place
    // now reaches it, in its own coordinates, and its old place does not.
    EXPECT_FALSE (layer->hitAt ({ 50.0f, 70.0f }).isHit());
    const auto hit = layer->hitAt ({ 410.0f, 430.0f }); // root (205, 215)
    ASSERT_TRUE (hit.isHit());
    EXPECT_EQ (hit.sourceId, "knob");
    EXPECT_EQ (hit.point, juce::Point<float> (5.0f, 15.0f));
    // The widget moved by 180, which is 360 in the picture, so the point once drawn at (50, 70) is
    // now at (410, 430).
    const auto drawn = layer->projectNativePoint ("knob", { 5.0f, 15.0f });
    ASSERT_TRUE (drawn.has_value());
    EXPECT_NEAR (drawn->x, 410.0f, 1e-3f);
    EXPECT_NEAR (drawn->y, 430.0f, 1e-3f);
}

TEST_F (ProjectedPage, AGoneHostLeavesNoHitAndNoProjection)
{
    auto pageHost = std::make_unique<juce::Component>();
    auto layer = std::make_unique<ProjectedInteraction> (*pageHost, routes.routing (2), writer.write());
    layer->setBounds (0, 0, 800, 600);
    // The layer may outlive its host and has to notice the deletion by itself. Queries come back
    // empty, and even a sound projection is refused with the text used for a missing resolver.
    pageHost.reset();
    EXPECT_FALSE (layer->isValid());
    EXPECT_FALSE (layer->hitAt ({ 50.0f, 50.0f }).isHit());
    EXPECT_FALSE (layer->setProjection (writer.write()));
    EXPECT_EQ (layer->error(), "Native route owner is unavailable");
}
} // namespace

namespace
{
TEST_F (ProjectedPage, APictureScaledPastTheFloatRangeGivesNoPointsRatherThanInfiniteOnes)
{
    // The crop is tiny but positive and inside the render, so it is adopted. Fitting it to the
    // layer needs a scale above 1e302, which a double holds but a float, ending near 3.4e38, does
    // not; such points must be dropped.
    writer.crop = { 0, 0, 1e-300, 1e-300 };
    auto layer = makeLayer();
    EXPECT_FALSE (layer->projectNativePoint ("knob", { 20.0f, 20.0f }).has_value());
    EXPECT_TRUE (layer->projectedBounds ("knob").isEmpty());
    EXPECT_TRUE (layer->projectedScreenBoundsFor (knob).isEmpty());
    EXPECT_FALSE (layer->hitAt ({ 50.0f, 50.0f }).isHit());
}
} // namespace
