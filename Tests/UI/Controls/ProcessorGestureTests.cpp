// The controls on the real processor: every input is exactly one undo step,
// and Undo brings the value back.

#include "EditHistoryInspector.h"
#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using quarmelo::test::SyntheticMouse;
using vornith::preview::Control;

const juce::Point<float> centre { 20.0f, 10.0f };

Control controlOf (const char* id)
{
    for (std::size_t i = 0; i < vornith::preview::controlIds.size(); ++i)
        if (vornith::preview::controlIds[i] == id)
            return vornith::preview::controlAt (i);
    return vornith::preview::controlAt (vornith::preview::controlCount);
}

struct ProcessorControls : ::testing::Test
{
    ProcessorControls()
    {
        firstSlots.fill (-1);
        environment.model = processor.get();
        environment.parameters = &processor->getParameterTree();
        environment.lookAndFeel = &look;
        environment.matrix = processor.get();
        environment.firstSlots = &firstSlots;
        environment.matrixSnapshot = &snapshot;
    }

    std::unique_ptr<vornith::ui::ParameterRotary> makeKnob()
    {
        auto knob = std::make_unique<vornith::ui::ParameterRotary> (environment, controlOf ("filter.frequency"));
        knob->setBounds (0, 0, 40, 40);
        return knob;
    }

    std::size_t undoSteps() const
    {
        return vornith::state::EditHistoryInspector::undoList (processor->getEditHistory()).size();
    }

    float value (const char* id) const { return processor->getNormalizedValue (controlOf (id)); }

    float depthOf (int slot) const { return processor->getModMatrixSnapshot().routes[(std::size_t) slot].depth; }

    /** Runs `input`, expects one new undo step, undoes it and expects
        `read` to give what it gave before. */
    void expectOneUndoableStep (const std::function<void()>& input, const std::function<float()>& read)
    {
        quarmelo::test::dispatchPendingMessages();
        const auto stepsBefore = undoSteps();
        const auto before = read();
        input();
        quarmelo::test::dispatchPendingMessages();
        EXPECT_NE (read(), before) << "the input changed nothing";
        ASSERT_EQ (undoSteps(), stepsBefore + 1);
        ASSERT_TRUE (processor->undoEdit());
        EXPECT_NEAR (read(), before, 1e-6f);
    }

    std::unique_ptr<VornithAudioProcessor> processor = std::make_unique<VornithAudioProcessor>();
    vornith::wireframe::QuarmeloLookAndFeel look;
    vornith::ui::ControlEnvironment::FirstSlotTable firstSlots {};
    vornith::preview::ModMatrixSnapshot snapshot {};
    vornith::ui::ControlEnvironment environment;
};

TEST_F (ProcessorControls, AKnobDragIsOneUndoStep)
{
    auto knob = makeKnob();
    SyntheticMouse mouse (*knob);
    expectOneUndoableStep ([&] {
        mouse.press (centre);
        mouse.dragTo (0.0f, -20.0f);
        mouse.dragTo (0.0f, -50.0f);
        mouse.release();
    }, [&] { return value ("filter.frequency"); });
}

TEST_F (ProcessorControls, AKnobDoubleClickIsOneUndoStep)
{
    auto knob = makeKnob();
    SyntheticMouse mouse (*knob);
    mouse.press (centre);
    mouse.dragTo (0.0f, -60.0f);
    mouse.release();
    expectOneUndoableStep ([&] { mouse.doubleClick (centre); }, [&] { return value ("filter.frequency"); });
}

TEST_F (ProcessorControls, AKnobDragCancelledMidwayIsOneUndoStep)
{
    auto knob = makeKnob();
    SyntheticMouse mouse (*knob);
    expectOneUndoableStep ([&] {
        mouse.press (centre);
        mouse.dragTo (0.0f, -30.0f);
        knob->cancelGesture();
        mouse.dragTo (0.0f, -80.0f);
        mouse.release();
    }, [&] { return value ("filter.frequency"); });
}

TEST_F (ProcessorControls, AnAltDragOnTheFirstRouteIsOneUndoStep)
{
    processor->setRouting (4, { 1, processor->destinationIndexForControl (controlOf ("filter.frequency")), 10.0f, false });
    snapshot = processor->getModMatrixSnapshot();
    firstSlots[vornith::preview::indexOf (controlOf ("filter.frequency"))] = 4;
    auto knob = makeKnob();
    SyntheticMouse mouse (*knob);
    expectOneUndoableStep ([&] {
        mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        mouse.press (centre);
        mouse.dragTo (0.0f, -90.0f);
        mouse.release();
    }, [&] { return depthOf (4); });
    EXPECT_NEAR (depthOf (4), 10.0f, 1e-3f);
}

TEST_F (ProcessorControls, AValueFieldDragAndATypedValueAreOneUndoStepEach)
{
    vornith::ui044::ParameterValue field (environment, controlOf ("amp.sustain"), "S");
    field.setBounds (0, 0, 60, 20);
    SyntheticMouse mouse (field);
    expectOneUndoableStep ([&] {
        mouse.press (centre);
        mouse.dragTo (0.0f, 30.0f);
        mouse.dragTo (0.0f, 60.0f);
        mouse.release();
    }, [&] { return value ("amp.sustain"); });

    expectOneUndoableStep ([&] {
        mouse.doubleClick (centre);
        field.textEditor().setText ("25");
        field.commitText();
    }, [&] { return value ("amp.sustain"); });
    EXPECT_NEAR (processor->getParameterTree().getParameter ("amp.sustain")->convertFrom0to1 (value ("amp.sustain")), 0.7f, 1e-5f);
}
} // namespace
