// A modulation source dragged from its handle onto a knob, through a real
// window on an X server: the framework's own mouse source carries the drag,
// its drag-and-drop container finds the knob under the pointer, and the
// knob routes the source.

#include "ControlRig.h"
#include "MessagePump.h"

#include "UI/Controls/ModSourceDrag.h"
#include "UI/Controls/ParameterRotary.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::RecordingModel;

/** A window that is the drag-and-drop container, like the editor's artboard. */
struct DragWindow : juce::Component, juce::DragAndDropContainer
{
};

struct RealWindowModDrag : ::testing::Test, quarmelo::test::ControlRig
{
    RealWindowModDrag()
    {
        window.setBounds (100, 100, 240, 120);
        handle.setBounds (10, 40, 16, 18);
        knob.setBounds (140, 30, 60, 60);
        window.addAndMakeVisible (handle);
        window.addAndMakeVisible (knob);
        window.addToDesktop (0);
        window.setVisible (true);
        settle();
    }

    ~RealWindowModDrag() override
    {
        window.removeFromDesktop();
    }

    static void settle()
    {
        for (int i = 0; i < 20; ++i)
        {
            quarmelo::test::dispatchPendingMessages();
            juce::Thread::sleep (5);
        }
    }

    /** Sends a pointer event through the window's peer, as the X server's
        input would arrive. */
    void pointer (juce::Point<float> inWindow, bool buttonDown)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        quarmelo::test::dispatchPendingMessages();
    }

    DragWindow window;
    vornith::ui::moddrag::ModSourceHandle handle { look, 17 }; // LFO 3
    vornith::ui::ParameterRotary knob { environment, RecordingModel::controlOf ("filter.frequency") };
};
} // namespace

TEST_F (RealWindowModDrag, AHandleDraggedOntoAKnobRoutesItsSource)
{
    model.store (RecordingModel::controlOf ("filter.frequency"), 0.25f);

    pointer ({ 18.0f, 49.0f }, false);
    pointer ({ 18.0f, 49.0f }, true);
    pointer ({ 20.0f, 49.0f }, true); // within 3 px: still a press
    EXPECT_FALSE (window.isDragAndDropActive());
    pointer ({ 40.0f, 52.0f }, true);
    EXPECT_TRUE (handle.isDragging());
    ASSERT_TRUE (window.isDragAndDropActive());

    for (float x = 60.0f; x <= 170.0f; x += 22.0f)
        pointer ({ x, 60.0f }, true);
    pointer ({ 170.0f, 60.0f }, false);
    settle();

    // (The drag image fades out on a timer of its own after the drop.)
    EXPECT_FALSE (handle.isDragging());
    ASSERT_EQ (model.calls.size(), 1u);
    EXPECT_EQ (model.calls[0], RecordingModel::routing (0, { 17, 0, 75.0f, false }));
    EXPECT_EQ (selected, (std::vector<int> { 17 }));
    EXPECT_EQ (lastReadout(), "LFO 3 -> CUTOFF");
}

TEST_F (RealWindowModDrag, AHandleReleasedWithinThreePixelsStartsNoDrag)
{
    pointer ({ 18.0f, 49.0f }, false);
    pointer ({ 18.0f, 49.0f }, true);
    pointer ({ 21.0f, 49.0f }, true);
    pointer ({ 21.0f, 49.0f }, false);
    settle();
    EXPECT_FALSE (handle.isDragging());
    EXPECT_FALSE (window.isDragAndDropActive());
    EXPECT_TRUE (model.calls.empty());
}
