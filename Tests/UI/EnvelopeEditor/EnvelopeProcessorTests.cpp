// The envelope editor on the real processor: every drag of a handle or a
// curve, and every source choice, is exactly one undo step that Undo takes
// back whole, however many controls it moved and however quickly the next
// edit follows.

#include "MessagePump.h"
#include "ProcessorRig.h"
#include "SyntheticMouse.h"

#include "UI/Panels/EnvelopePanel.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using quarmelo::test::SyntheticMouse;
using vornith::ui044::EnvelopeGraph;
using vornith::ui044::EnvelopePanel;

// The processor rig is a base class and not a member, so its environment exists before the panel
// below is built from it and outlives the panel on the way down.
struct EnvelopeOnProcessor : ::testing::Test, quarmelo::test::ProcessorRig
{
    EnvelopeOnProcessor()
    {
        parent.setBounds (0, 0, 1600, 1000);
        parent.addAndMakeVisible (panel);
        panel.setBounds (1296, 16, 276, 470);
        // Delivers whatever building the processor and the panel has posted, so it cannot count as
        // part of a test's first edit.
        quarmelo::test::dispatchPendingMessages();
    }

    /** Runs `input` and expects one more undo step, after which every value
        `ids` names has changed; Undo then brings all of them back. */
    void expectOneStepRestoring (const std::function<void()>& input, std::initializer_list<const char*> ids)
    {
        // Messages from earlier edits are delivered before the count is read, or they could add a
        // step that this input did not make.
        quarmelo::test::dispatchPendingMessages();
        const auto steps = undoSteps();
        std::vector<float> before;
        for (const auto* id : ids)
            before.push_back (value (id));

        input();
        // The count is compared only after pending messages have run, so a step that is added late
        // is seen as well.
        quarmelo::test::dispatchPendingMessages();
        ASSERT_EQ (undoSteps(), steps + 1);
        std::size_t i = 0;
        // The values are checked for change first. Without that, an input that did nothing to one
        // of them would pass the restore check below.
        for (const auto* id : ids)
            EXPECT_NE (value (id), before[i++]) << id << " did not change";

        ASSERT_TRUE (processor->undoEdit());
        i = 0;
        for (const auto* id : ids)
            EXPECT_NEAR (value (id), before[i++], 1e-6f) << id << " not restored";
    }

    juce::Component parent;
    EnvelopePanel panel { environment, [] { return 48000.0; } };
};

TEST_F (EnvelopeOnProcessor, TheDecayHandleMovesDecayAndSustainInOneUndoStep)
{
    auto& graph = panel.upperGraph; // the amp envelope
    expectOneStepRestoring (
        [&]
        {
            SyntheticMouse mouse (graph);
            mouse.press (graph.positions().sustainStart);
            // The offsets are measured from the press and not from the last position, so the drag
            // ends at 30, 20. The ten moves change two controls over and over and must still form
            // a single step.
            for (int step = 1; step <= 10; ++step)
                mouse.dragTo (3.0f * (float) step, 2.0f * (float) step);
            mouse.release();
        },
        { "amp.decay", "amp.sustain" });
}

TEST_F (EnvelopeOnProcessor, EachHandleAndCurveDragIsOneUndoStep)
{
    auto& graph = panel.lowerGraph; // ENV1
    struct Case
    {
        const char* id;
        // A function and not a fixed point, because handle positions depend on the current values
        // and can only be asked for just before the press.
        juce::Point<float> (*at) (const EnvelopeGraph::Positions&);
        bool alt;
        juce::Point<float> drag;
    };
    // The first three drag a handle along the axis it controls. The last holds Alt halfway between
    // peak and sustain, which bends the decay segment instead of moving a handle.
    const Case cases[] {
        { "aux.env.attack", [] (const EnvelopeGraph::Positions& p) { return p.peak; }, false, { 15.0f, 0.0f } },
        { "aux.env.sustain", [] (const EnvelopeGraph::Positions& p) { return p.sustainEnd; }, false, { 0.0f, -20.0f } },
        { "aux.env.release", [] (const EnvelopeGraph::Positions& p) { return p.end; }, false, { 25.0f, 0.0f } },
        { "aux.env.curve.decay",
          [] (const EnvelopeGraph::Positions& p) { return (p.peak + p.sustainStart) / 2.0f; }, true, { 0.0f, -40.0f } },
    };
    for (const auto& c : cases)
        expectOneStepRestoring (
            [&]
            {
                // The case before ended with an undo that changed the values behind the graph, so
                // it must read them again or the press would aim at old handle positions.
                graph.refresh();
                SyntheticMouse mouse (graph);
                if (c.alt)
                    mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier);
                mouse.press (c.at (graph.positions()));
                mouse.dragTo (c.drag.x / 2.0f, c.drag.y / 2.0f);
                mouse.dragTo (c.drag.x, c.drag.y);
                mouse.release();
            },
            { c.id });
}

TEST_F (EnvelopeOnProcessor, TwoQuickDragsAreTwoStepsAndBothUndo)
{
    auto& graph = panel.upperGraph;
    const float attack = value ("amp.attack"), release = value ("amp.release");
    const auto steps = undoSteps();

    // No messages are delivered between the two drags. If a step were closed by a later message,
    // or edits close in time were merged, both drags would end up in one step.
    SyntheticMouse first (graph);
    first.press (graph.positions().peak);
    first.dragTo (20.0f, 0.0f);
    first.release();
    SyntheticMouse second (graph);
    second.press (graph.positions().end);
    second.dragTo (30.0f, 0.0f);
    second.release();
    quarmelo::test::dispatchPendingMessages();

    EXPECT_NE (value ("amp.attack"), attack);
    EXPECT_NE (value ("amp.release"), release);
    ASSERT_EQ (undoSteps(), steps + 2);
    // The first undo may take back only the later drag, so attack has to keep its changed value
    // until the second one.
    ASSERT_TRUE (processor->undoEdit());
    EXPECT_NEAR (value ("amp.release"), release, 1e-6f);
    EXPECT_NE (value ("amp.attack"), attack);
    ASSERT_TRUE (processor->undoEdit());
    EXPECT_NEAR (value ("amp.attack"), attack, 1e-6f);
}

TEST_F (EnvelopeOnProcessor, AChosenSourceIsOneUndoStep)
{
    // Menu result 5 writes 0.8 to filter 3. On the next line result 4 writes 4/6 to filter 2,
    // whose scale has one more choice.
    expectOneStepRestoring ([&] { panel.chooseSource (2, 5); }, { "filter3.env.source" });
    expectOneStepRestoring ([&] { panel.chooseSource (1, 4); }, { "filter2.env.source" });
}

TEST_F (EnvelopeOnProcessor, APressThatMovesNothingLeavesNoStep)
{
    // A double-click reaches the graph as two presses and releases without a
    // move (JUCE 7 reports the double-click itself after the second release).
    quarmelo::test::dispatchPendingMessages();
    const auto steps = undoSteps();
    // The press at this handle opens gestures for decay and sustain although nothing moves, so the
    // processor has to drop a transaction in which no value changed.
    SyntheticMouse mouse (panel.upperGraph);
    mouse.doubleClick (panel.upperGraph.positions().sustainStart);
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (undoSteps(), steps);
}
} // namespace
