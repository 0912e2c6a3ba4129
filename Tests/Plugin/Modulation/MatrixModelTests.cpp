/*
 * Checks the modulation matrix from two sides: the slot parameters that store each route, and what
 * the audio thread publishes once it has applied them. A slot spreads its source and destination
 * over several layered parameters; setRouting writes the layers and getModMatrixSnapshot folds
 * them back into one ModRouting. The snapshot's routes can be read before any audio has run, but
 * readMatrixPublication succeeds only after a block. Tests that look at published values therefore
 * prepare the processor and play a block after each change.
 */
#include "ModulationRig.h"

#include <gtest/gtest.h>

using quarmelo::test::ModulationRig;
using quarmelo::test::plainValue;
using vornith::preview::ModRouting;

namespace
{
// The raw parameters behind one slot: three source layers, six destination layers, then depth and
// mode. storedSlot fills it by position, so both lists must keep the same order.
struct Stored
{
    float source, filterB, extended046, dest, extended, filter3, semitone, modulator, aftertouch, depth, mode;
};

Stored storedSlot (ModulationRig& rig, int slot)
{
    const auto v = [&] (const char* field) { return plainValue (*rig.p, ModulationRig::slotId (slot, field)); };
    return { v (".source"), v (".source.filterB"), v (".source.extended046"), v (".dest"), v (".dest.extended"),
             v (".dest.filter3"), v (".dest.semitone"), v (".dest.modulator"), v (".dest.aftertouch"), v (".depth"), v (".mode") };
}
} // namespace

TEST (MatrixModel, SetRoutingWritesTheLayersAndReadsBack)
{
    struct Case { ModRouting written; ModRouting readBack; };
    // Bad input is brought into range instead of refused: a depth of 150 becomes 100, NaN becomes
    // 0 and negative numbers become 0. Destination 109 reads back as itself although 130 turns
    // into 108, so that fallback is not simply the highest valid destination.
    const Case cases[] {
        { { 17, 65, 150.0f, true }, { 17, 65, 100.0f, true } },
        { { 15, 109, -30.0f, false }, { 15, 109, -30.0f, false } },
        { { 16, 71, 10.0f, false }, { 16, 71, 10.0f, false } },
        { { 18, 63, 5.0f, true }, { 18, 63, 5.0f, true } },
        { { 6, 69, 55.5f, false }, { 6, 69, 55.5f, false } },
        { { 14, 30, -100.0f, false }, { 14, 30, -100.0f, false } },
        { { 3, 130, 20.0f, false }, { 3, 108, 20.0f, false } },  // above the table: stored as "MACRO 4"
        { { -4, -2, NAN, false }, { 0, 0, 0.0f, false } },
        { { 25, 0, 1.0f, false }, { 18, 0, 1.0f, false } },      // sources past 18 fold onto the top layer
    };

    ModulationRig rig (false, false);
    for (const auto& c : cases)
    {
        // Clears the layers the previous case wrote, so a value read back can only come from this
        // write.
        rig.clearRoutes();
        rig.p->setRouting (5, c.written);
        EXPECT_EQ (rig.p->getModMatrixSnapshot().routes[5], c.readBack)
            << c.written.source << " -> " << c.written.destination;
    }
}

TEST (MatrixModel, LayerWritesMatchTheWorkedExample)
{
    ModulationRig rig (false, false);
    // Fills layers with old values that the write below has to deal with: a base source of 4, and
    // two destination layers that must not compete with the new destination.
    rig.p.set (ModulationRig::slotId (3, ".source"), 4.0f);
    rig.p.set (ModulationRig::slotId (3, ".dest.semitone"), 2.0f);
    rig.p.set (ModulationRig::slotId (3, ".dest.modulator"), 5.0f);
    rig.p->setRouting (3, { 17, 65, 150.0f, true });

    const auto s = storedSlot (rig, 3);
    // Source 17 is held as 2 in this layer while the base source still says 4, and the snapshot
    // further down reads 17, so the layer takes precedence over the base. Destination 65 works
    // differently: it is held as 2 in its own layer and the old semitone and modulator values go
    // back to 0.
    EXPECT_EQ (s.extended046, 2.0f);
    EXPECT_EQ (s.source, 4.0f) << "the base source keeps its value";
    EXPECT_EQ (s.filter3, 2.0f);
    EXPECT_EQ (s.semitone, 0.0f);
    EXPECT_EQ (s.modulator, 0.0f);
    EXPECT_EQ (s.aftertouch, 0.0f);
    EXPECT_EQ (s.depth, 100.0f);
    EXPECT_EQ (s.mode, 1.0f);

    // Out-of-range slots change nothing.
    for (const int slot : { -1, 24 })
    {
        // Slots run from 0 to 23, so -1 and 24 are the nearest invalid numbers on either side.
        rig.p->setRouting (slot, { 5, 5, 50.0f, true });
        rig.p->clearSlot (slot);
    }
    EXPECT_EQ (rig.p->getModMatrixSnapshot().routes[3], (ModRouting { 17, 65, 100.0f, true }));
    // Clearing has to reset the base source as well, or the 4 kept above would reappear once the
    // layer over it is gone.
    rig.p->clearSlot (3);
    EXPECT_EQ (rig.p->getModMatrixSnapshot().routes[3], ModRouting {});
}

TEST (MatrixModel, FirstFreeSlotLooksAtSourcesOnly)
{
    ModulationRig rig (false, false);
    EXPECT_EQ (rig.p->firstFreeSlot(), 0);

    rig.p.set (ModulationRig::slotId (0, ".dest"), 12.0f);
    rig.p.set (ModulationRig::slotId (0, ".depth"), 80.0f);
    EXPECT_EQ (rig.p->firstFreeSlot(), 0) << "destination and depth do not count";

    rig.p.set (ModulationRig::slotId (0, ".source.filterB"), 1.0f);
    EXPECT_EQ (rig.p->firstFreeSlot(), 1) << "a filterB source is in use";
    // The layer value 0.6 rounds to 1, so slot 1 is taken, while the 0.4 in slot 2 rounds to 0 and
    // leaves it free.
    rig.p.set (ModulationRig::slotId (1, ".source.extended046"), 0.6f);
    rig.p.set (ModulationRig::slotId (2, ".source"), 0.4f);
    EXPECT_EQ (rig.p->firstFreeSlot(), 2) << "a base source rounding to 0 is free";

    // Gives every slot a source from 1 to 18, starting again at 1 in slot 18, so all source layers
    // are used and none is 0. Depth 0 does not make a slot free.
    for (int slot = 0; slot < 24; ++slot)
        rig.p->setRouting (slot, { 1 + slot % 18, 0, 0.0f, false });
    EXPECT_EQ (rig.p->firstFreeSlot(), -1);
}

TEST (MatrixModel, SnapshotBeforeAndAfterTheAudioThreadPublishes)
{
    ModulationRig rig (false, false);
    rig.p->setRouting (0, { 8, 16, 50.0f, false }); // mod wheel -> delay mix

    auto before = rig.p->getModMatrixSnapshot();
    EXPECT_EQ (before.routes[0], (ModRouting { 8, 16, 50.0f, false }));
    for (const float v : before.sourceValues)
        EXPECT_EQ (v, 0.0f);
    vornith::engine::MatrixPublication publication;
    // No block has run yet, so there is nothing to read, although the snapshot above already shows
    // the route.
    EXPECT_FALSE (rig.p->readMatrixPublication (publication));

    rig.p->prepareToPlay (48000.0, 512);
    // Taken before the first block as the baseline. The check after the depth change also shows
    // that playing blocks does not raise it.
    const auto revision = rig.p->getModMatrixSnapshot().routingRevision;
    juce::MidiBuffer wheel;
    wheel.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    rig.play (wheel);

    const auto after = rig.p->getModMatrixSnapshot();
    EXPECT_FLOAT_EQ (after.sourceValues[8], 1.0f) << "with no note the global wheel follows directly";
    ASSERT_TRUE (rig.p->readMatrixPublication (publication));
    EXPECT_EQ (publication.sources[0], 8);
    EXPECT_EQ (publication.destinations[0], 16);
    // Half depth with the wheel fully up adds 25 to the stored mix.
    EXPECT_FLOAT_EQ (publication.targets[vornith::dsp::mod::ModulationTargets::delayMix],
                     plainValue (*rig.p, "delay.mix") + 25.0f);

    // A depth change is no routing change; a new destination is.
    rig.p->setDepthPercent (0, 20.0f);
    rig.play();
    EXPECT_EQ (rig.p->getModMatrixSnapshot().routingRevision, revision);
    rig.p->setRouting (0, { 8, 18, 20.0f, false });
    rig.play();
    // Exactly one more, although setRouting writes several parameters for the new route.
    EXPECT_EQ (rig.p->getModMatrixSnapshot().routingRevision, revision + 1);
}

TEST (MatrixModel, TheAppliedRowsFollowEveryChangeBetweenBlocks)
{
    // The audio thread applies each row as the parameters hold it at the block:
    // a row changed, cleared, set again as before or changed in one field only
    // must show up in the very next block's publication.
    ModulationRig rig (false, false);
    rig.p->prepareToPlay (48000.0, 512);
    // In order: a first route, the same again, depth only, mode only, cleared, the first route
    // once more, then a new source and destination. The repeats would catch a row skipped because
    // it looked unchanged against an outdated copy.
    const ModRouting steps[] = { { 8, 16, 50.0f, false }, { 8, 16, 50.0f, false }, { 8, 16, -30.0f, false },
                                 { 8, 16, -30.0f, true },  { 0, 0, 0.0f, false },    { 8, 16, 50.0f, false },
                                 { 15, 18, 25.0f, false } };
    for (const auto& step : steps)
    {
        rig.p->setRouting (3, step);
        // One block only: a change that needed a second one to arrive would fail below.
        rig.play();
        vornith::engine::MatrixPublication publication;
        ASSERT_TRUE (rig.p->readMatrixPublication (publication));
        EXPECT_EQ (publication.sources[3], step.source) << step.source << " -> " << step.destination;
        EXPECT_EQ (publication.destinations[3], step.destination) << step.source << " -> " << step.destination;
        EXPECT_FLOAT_EQ (publication.depths[3], step.depth) << step.source << " -> " << step.destination;
        EXPECT_EQ (publication.bipolar[3] != 0, step.mode) << step.source << " -> " << step.destination;
    }
}

TEST (MatrixModel, HostUnitsForDestinations)
{
    struct Case { int row; float engine; float host; };
    // Rows with a 0..1 engine value are scaled by 100. Row 53 is also held to 0..100, so 3.0 gives
    // 100 and -1.0 gives 0, while row 4 keeps its sign and -0.25 gives -25. Rows 0, 1 and 200 come
    // back unchanged.
    for (const auto& c : { Case { 53, 0.5f, 50.0f }, Case { 53, 3.0f, 100.0f }, Case { 53, -1.0f, 0.0f },
                           Case { 54, 2.0f, 100.0f }, Case { 4, -0.25f, -25.0f }, Case { 44, 0.5f, 50.0f },
                           Case { 46, 0.3f, 30.0f }, Case { 52, 0.7f, 70.0f }, Case { 65, 0.4f, 40.0f },
                           Case { 61, 0.25f, 25.0f }, Case { 63, 1.0f, 100.0f },
                           Case { 0, 1234.0f, 1234.0f }, Case { 1, 0.4f, 0.4f }, Case { 200, 7.0f, 7.0f } })
        EXPECT_FLOAT_EQ (VornithAudioProcessor::hostUnitsForDestination (c.row, c.engine), c.host) << "row " << c.row;
}

TEST (MatrixModel, LivePositionShowsTheModulatedValueInTheKnobsUnits)
{
    ModulationRig rig;
    const int control = quarmelo::test::controlIndexOf ("osc1.wavetable.position");
    ASSERT_GE (control, 0);
    auto* position = rig.p->parameterForControl (control);
    position->setValueNotifyingHost (position->convertTo0to1 (20.0f));
    const float stored = position->getValue();
    // Unmodulated, once a block has applied it, the live position is the
    // stored one: the engine's 0..1 position shown on the 0..100 knob.
    rig.play();
    EXPECT_NEAR (rig.p->livePositionForControl ((vornith::preview::Control) control), stored, 1e-6);

    // The wheel pushes the position up by 0.5 of its 0..1 range: 20 becomes 70 on the knob.
    rig.route (0, 8, 61, 50.0f);
    juce::MidiBuffer wheel;
    wheel.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    rig.play (wheel);
    EXPECT_NEAR (rig.p->livePositionForControl ((vornith::preview::Control) control), position->convertTo0to1 (70.0f), 1e-5);

    EXPECT_EQ (rig.p->livePositionForControl ((vornith::preview::Control) 506), 0.0f);
    // A control that is no modulation destination has no live value, so its stored parameter value
    // is returned.
    const int notADestination = quarmelo::test::controlIndexOf ("delay.active");
    EXPECT_FLOAT_EQ (rig.p->livePositionForControl ((vornith::preview::Control) notADestination),
                     rig.p->parameterForControl (notADestination)->getValue());
}

TEST (MatrixModel, ADepthDragIsOneUndoStep)
{
    ModulationRig rig (false, false);
    // Set before the gesture opens, so the 10 is the value a single undo must return to.
    rig.p->setRouting (2, { 1, 0, 10.0f, false });
    const auto depth = ModulationRig::slotId (2, ".depth");

    rig.p->beginDepthGesture (2);
    // The 300 is out of range in the middle of the drag and must not disturb the steps after it.
    for (const float percent : { 20.0f, 45.0f, 300.0f, -70.0f })
        rig.p->setDepthPercent (2, percent);
    rig.p->endDepthGesture (2);
    EXPECT_EQ (plainValue (*rig.p, depth), -70.0f);

    ASSERT_TRUE (rig.p->canUndoEdit());
    // A single undo is enough: if each step were recorded separately, it would stop at an earlier
    // drag value instead of 10.
    ASSERT_TRUE (rig.p->undoEdit());
    EXPECT_EQ (plainValue (*rig.p, depth), 10.0f) << "the whole drag goes back at once";

    // NaN is stored as 0, the same as when it comes in through setRouting.
    rig.p->setDepthPercent (2, NAN);
    EXPECT_EQ (plainValue (*rig.p, depth), 0.0f);
    rig.p->beginDepthGesture (24); // ignored, no open gesture left behind
    rig.p->endDepthGesture (24);
}
