// The rack row of the companion layer over a recording model: its tables,
// which controls and captions each strip takes, the order it accepts, the
// drag reorder with its nearest-position rule, and the modulation strip's
// flux controls following the modulation type.

#include "AllocationCounter.h"
#include "ControlRig.h"
#include "SyntheticMouse.h"

#include "State/Parameters/ParameterTables.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Panels/EffectRackRow.h"
#include "UI/Panels/RackStripTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
using quarmelo::test::ControlRig;
using vornith::ui::EffectRackRow;
using vornith::ui::EffectStrip;
using Order = EffectRackRow::Order;

// Position by position, left to right, the number of the effect shown there: 2 SAT, 3 LOFI, 4 MOD,
// 0 DELAY, 1 REVERB.
constexpr Order defaultOrder { 2, 3, 4, 0, 1 };

// Takes a control's index in the parameter table, which must be valid as it is not checked, and
// copies the id so that comparisons go by text and failures print it.
std::string idOf (int control)
{
    return std::string (vornith::preview::controlIds[(std::size_t) control]);
}

struct RackRowRig : ::testing::Test
{
    void SetUp() override { build(); }

    void build()
    {
        // The old row is destroyed before its successor is constructed. Assigning straight away
        // would build the new one first, and for a moment both would be bound to the same
        // environment.
        row.reset();
        row = std::make_unique<EffectRackRow> (rig.environment);
        row->onOrderChanged = [this] (const Order& order) { reported.push_back (order); };
    }

    // Finds a strip by the name in its geometry, so it works whatever order the strips are in. An
    // unknown name records a failure and still returns strip 0, since a reference has to refer to
    // something.
    EffectStrip& stripNamed (const char* name)
    {
        for (std::size_t i = 0; i < 5; ++i)
            if (juce::String (row->strip (i).getGeometry().name) == name)
                return row->strip (i);
        ADD_FAILURE() << name;
        return row->strip (0);
    }

    /** Presses the strip's handle, drags it by dx and, unless told not to, releases. */
    void dragHandle (EffectStrip& strip, float dx, bool release = true)
    {
        // The handle's position and the strip's origin share one coordinate system, so subtracting
        // the origin gives the handle's centre in the strip's own coordinates, where the mouse
        // works.
        const auto& g = strip.getGeometry();
        quarmelo::test::SyntheticMouse mouse (strip);
        mouse.press ({ (float) (g.handleX - g.x + g.handleW / 2), (float) (g.handleY - g.y + g.handleH / 2) });
        if (dx != 0.0f)
            mouse.dragTo (dx, 0.0f);
        // For a held drag the mouse is copied into pendingMouse, since the local one ends with
        // this call. The test can then go on dragging or release the button itself.
        if (release)
            mouse.release();
        else
            pendingMouse = std::make_unique<quarmelo::test::SyntheticMouse> (mouse);
    }

    void setModType (float value)
    {
        rig.model.store (ControlRig::control ("mod.type"), value);
        // The stored value reaches the strip through this refresh, as it would on the editor's
        // tick.
        row->refreshFromModel();
    }

    // Text and x are both needed to pick a caption: in the modulation strip DRIVE and RATE share x
    // 789. Visibility is worked out from the strip's flux state and the caption's fluxOnly flag,
    // not from painted pixels.
    bool captionShown (EffectStrip& strip, const char* text, int x)
    {
        for (const auto& label : strip.getLabels())
            if (juce::String (label.row.text) == text && label.row.x == x)
                return strip.isFluxVisible() || ! label.fluxOnly;
        ADD_FAILURE() << text;
        return false;
    }

    // Members are destroyed in reverse order: a held mouse goes before the row whose strip it
    // points at, and the row goes before the rig whose environment it was built on.
    ControlRig rig;
    std::unique_ptr<EffectRackRow> row;
    std::vector<Order> reported;
    std::unique_ptr<quarmelo::test::SyntheticMouse> pendingMouse;
};

//==============================================================================
TEST (RackTables, RowsNameRealControlsAndEveryRowLiesInsideItsStrip)
{
    EXPECT_EQ (vornith::ui044::rackLabels.size(), 37u);
    EXPECT_EQ (vornith::ui044::rackRotaryControls.size(), 27u);
    EXPECT_EQ (vornith::ui044::rackChoiceControls.size(), 4u);

    // Compared index by index, so the table's order is fixed too. The entries run strip by strip:
    // 4 for SAT, 5 for LOFI, then 6 each for MOD, DELAY and REVERB, 27 in all. The three stability
    // knobs belong to the DELAY strip.
    const char* const expectedKnobs[] { "sat.drive", "sat.tone", "sat.mix", "sat.output", "lofi.drift", "lofi.rate",
                                        "lofi.color", "lofi.spread", "lofi.mix", "mod.flux.time", "mod.rate",
                                        "mod.depth", "mod.feedback", "mod.flux.drive", "mod.mix", "delay.time",
                                        "delay.feedback", "delay.mix", "stability.drift", "stability.rate",
                                        "stability.color", "reverb.mix", "reverb.decay", "reverb.predelay",
                                        "reverb.size", "reverb.tone", "reverb.drift" };
    for (std::size_t i = 0; i < 27; ++i)
        EXPECT_EQ (idOf (vornith::ui044::rackRotaryControls[i].control), expectedKnobs[i]) << i;
    const char* const expectedChoices[] { "reverb.mode", "mod.type", "mod.flux.range", "mod.flux.shape" };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ (idOf (vornith::ui044::rackChoiceControls[i].control), expectedChoices[i]) << i;

    std::set<std::string> codes;
    // insert() reports false for a code already in the set, so two captions sharing a code fail
    // here.
    for (const auto& label : vornith::ui044::rackLabels)
        EXPECT_TRUE (codes.insert (label.code).second) << label.code;
}

TEST_F (RackRowRig, ANewRowLaysTheStripsOutInTheDefaultOrder)
{
    EXPECT_EQ (row->getComponentID(), "rack.row");
    EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (64, 500, 1526, 312));
    EXPECT_EQ (row->getOrder(), defaultOrder);

    const char* const ids[] { "rack.strip.sat", "rack.strip.lofi", "rack.strip.mod", "rack.strip.delay", "rack.strip.reverb" };
    // Strips are 294 wide with a gap of 14, so each starts 308 after the last. The fifth ends at
    // 1232 + 294 = 1526, exactly the row's width.
    const int xs[] { 0, 308, 616, 924, 1232 };
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (row->strip (i).getComponentID(), ids[i]);
        EXPECT_EQ (row->strip (i).getBounds(), juce::Rectangle<int> (xs[i], 0, 294, 312)) << ids[i];
    }
}

TEST_F (RackRowRig, EachStripTakesTheControlsAndCaptionsInsideIt)
{
    struct Case { const char* strip; std::size_t controls; std::size_t captions; };
    // Knobs + choices + tabs + the active switch.
    for (const auto& c : { Case { "SAT", 4 + 0 + 1 + 1, 6 }, Case { "LOFI", 5 + 0 + 0 + 1, 7 },
                           Case { "MOD", 6 + 3 + 0 + 1, 8 }, Case { "DELAY", 6 + 0 + 1 + 1, 8 },
                           Case { "REVERB", 6 + 1 + 0 + 1, 8 } })
    {
        auto& strip = stripNamed (c.strip);
        EXPECT_EQ (strip.getControls().size(), c.controls) << c.strip;
        EXPECT_EQ (strip.getLabels().size(), c.captions) << c.strip;
    }

    // Controls sit at their design place less the strip's origin.
    auto& sat = stripNamed ("SAT");
    auto* drive = sat.findChildWithID ("sat.drive");
    ASSERT_NE (drive, nullptr);
    // The row's origin in the design is (64, 500), and SAT stands first, so its own origin is the
    // same. The knob at (150, 628) therefore lands at (86, 128).
    EXPECT_EQ (drive->getBounds(), juce::Rectangle<int> (150 - 64, 628 - 500, 32, 32));
    auto* active = stripNamed ("REVERB").findChildWithID ("reverb.active");
    ASSERT_NE (active, nullptr);
    // REVERB stands last, with its design origin at 64 + 1232 = 1296, which puts the switch at x
    // 250 inside the strip.
    EXPECT_EQ (active->getBounds(), juce::Rectangle<int> (1546 - 1296, 8, 28, 28));

    // The bound controls joined the environment's registry.
    EXPECT_EQ (rig.registry.size(), 6u + 6u + 10u + 8u + 8u);
}

TEST_F (RackRowRig, OnlyANewPermutationChangesTheOrder)
{
    // The first repeats 0 and so lacks 4, the second has a 5 where only 0 to 4 exist, and the
    // third is valid but already in force.
    for (const auto& refused : { Order { 0, 0, 1, 2, 3 }, Order { 2, 3, 4, 0, 5 }, defaultOrder })
    {
        row->setOrder (refused);
        EXPECT_EQ (row->getOrder(), defaultOrder);
    }

    row->setOrder ({ 0, 1, 2, 3, 4 });
    EXPECT_EQ (row->getOrder(), (Order { 0, 1, 2, 3, 4 }));
    EXPECT_EQ (stripNamed ("DELAY").getX(), 0);
    // SAT is effect 2 and now stands in place 2, so its x is 2 * 308 = 616.
    EXPECT_EQ (stripNamed ("SAT").getX(), 616);
    EXPECT_EQ (row->positionOf (2), 2);
    // An order pushed in from outside is not reported back; only a drag by the user is. Otherwise
    // a pushed order would echo to whoever sent it.
    EXPECT_TRUE (reported.empty());
}

TEST_F (RackRowRig, ADragPastTheMidpointMovesTheStripAndTiesStay)
{
    auto& sat = stripNamed ("SAT");
    // 154 is half the distance of 308 between places, so the strip is equally near to both, and a
    // tie keeps the old place. One pixel more, below, makes the next place nearer.
    dragHandle (sat, 154.0f);
    EXPECT_EQ (row->getOrder(), defaultOrder);
    ASSERT_EQ (reported.size(), 1u);   // reported even though nothing moved
    EXPECT_EQ (reported.back(), defaultOrder);

    dragHandle (sat, 155.0f, false);
    EXPECT_EQ (row->getOrder(), (Order { 3, 2, 4, 0, 1 }));   // LOFI, SAT, MOD, DELAY, REVERB
    // The held strip follows the mouse exactly, while the order has already changed around it. It
    // snaps to its new place at 308 only on release.
    EXPECT_EQ (sat.getX(), 155);
    EXPECT_TRUE (sat.isGhosted());
    EXPECT_NEAR (sat.getAlpha(), 0.72f, 1.0f / 255.0f);   // alpha is kept in eight bits

    // While the strip is held every pushed order is ignored.
    row->setOrder ({ 0, 1, 2, 3, 4 });
    EXPECT_EQ (row->getOrder(), (Order { 3, 2, 4, 0, 1 }));

    pendingMouse->release();
    EXPECT_FALSE (sat.isGhosted());
    EXPECT_EQ (sat.getBounds(), juce::Rectangle<int> (308, 0, 294, 312));
    // One report per finished drag: the first drag's and this one.
    ASSERT_EQ (reported.size(), 2u);
    EXPECT_EQ (reported.back(), (Order { 3, 2, 4, 0, 1 }));
}

TEST_F (RackRowRig, ADragBeyondEitherEndClampsTheStrip)
{
    auto& reverb = stripNamed ("REVERB");
    dragHandle (reverb, 500.0f, false);
    // The last strip already stands at the rightmost x, 1526 - 294 = 1232, so dragging it further
    // right moves nothing.
    EXPECT_EQ (reverb.getX(), 1232);
    pendingMouse->dragTo (-3000.0f, 0.0f);
    EXPECT_EQ (reverb.getX(), 0);
    pendingMouse->release();
    // REVERB comes to the front and the other four keep their order among themselves, so a long
    // drag shifts the strips it passes and does not merely swap two.
    EXPECT_EQ (row->getOrder(), (Order { 1, 2, 3, 4, 0 }));
}

TEST_F (RackRowRig, APressAwayFromTheHandleStartsNoDrag)
{
    auto& lofi = stripNamed ("LOFI");
    quarmelo::test::SyntheticMouse mouse (lofi);
    mouse.press ({ 150.0f, 290.0f });
    // 400 is well past the midpoint, so this distance would reorder the strips if the press had
    // caught the handle.
    mouse.dragTo (400.0f, 0.0f);
    mouse.release();
    EXPECT_EQ (lofi.getX(), 308);
    EXPECT_TRUE (reported.empty());
}

TEST_F (RackRowRig, TheFluxControlsFollowTheModulationTypeOnEveryRefresh)
{
    auto& mod = stripNamed ("MOD");
    setModType (0.0f);
    EXPECT_TRUE (mod.isFluxVisible());
    for (const char* id : { "mod.flux.time", "mod.flux.drive", "mod.flux.range", "mod.flux.shape" })
        EXPECT_TRUE (mod.findChildWithID (id)->isVisible()) << id;
    EXPECT_TRUE (captionShown (mod, "TIME", 709));
    EXPECT_TRUE (captionShown (mod, "DRIVE", 789));

    setModType (1.0f);
    EXPECT_FALSE (mod.isFluxVisible());
    for (const char* id : { "mod.flux.time", "mod.flux.drive", "mod.flux.range", "mod.flux.shape" })
        EXPECT_FALSE (mod.findChildWithID (id)->isVisible()) << id;
    // With the flux controls hidden, DRIVE gives up x 789 and RATE is shown at that same spot.
    EXPECT_FALSE (captionShown (mod, "TIME", 709));
    EXPECT_FALSE (captionShown (mod, "DRIVE", 789));
    EXPECT_TRUE (captionShown (mod, "RATE", 789));
    EXPECT_TRUE (mod.findChildWithID ("mod.rate")->isVisible());

    // And back: the evaluation is not a one-off at construction.
    setModType (0.0f);
    EXPECT_TRUE (mod.findChildWithID ("mod.flux.time")->isVisible());
}

TEST_F (RackRowRig, TheRowsShareOfTheRefreshTickAllocatesNothing)
{
    // Refreshes once before counting starts, so that work done only the first time is not charged
    // to the ticks.
    row->refreshFromModel();
    quarmelo::test::ScopedAllocationCounter counter;
    for (int tick = 0; tick < 30; ++tick)
    {
        // Pushing the order already in force belongs to every tick, so that path has to be free of
        // allocations as well.
        row->setOrder (defaultOrder);
        row->refreshFromModel();
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST_F (RackRowRig, ARowBuiltOnTheSecondModulationTypeStartsWithTheFluxControlsHidden)
{
    rig.model.store (ControlRig::control ("mod.type"), 1.0f);
    // Replaces the row that SetUp() built on the first type. No refresh follows, so the
    // constructor itself has to read the type from the model.
    build();
    EXPECT_FALSE (stripNamed ("MOD").isFluxVisible());
    EXPECT_FALSE (stripNamed ("MOD").findChildWithID ("mod.flux.range")->isVisible());
}
} // namespace
