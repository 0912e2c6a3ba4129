// The knob in a real window on an X server: mouse input enters through the
// window's peer, so JUCE itself counts the clicks and orders the calls. Run
// under Xvfb (ctest label gui).

#include "ControlRig.h"
#include "MessagePump.h"
#include "X11ErrorTolerance.h"

#include "UI/Controls/ParameterRotary.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::RecordingModel;

struct RealWindowKnob : ::testing::Test
{
    RealWindowKnob()
    {
        quarmelo::test::tolerateX11Errors();
        knob = std::make_unique<vornith::ui::ParameterRotary> (rig.environment, ControlRig::control ("filter.frequency"));
        knob->setBounds (100, 100, 60, 60);
        knob->addToDesktop (0);
        knob->setVisible (true);
        peer = knob->getPeer();
    }

    ~RealWindowKnob() override
    {
        knob->removeFromDesktop();
    }

    /** A mouse event through the window, `ms` milliseconds after the first. */
    void send (juce::Point<float> at, juce::ModifierKeys mods, juce::int64 ms)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                start + ms);
    }

    ControlRig rig;
    std::unique_ptr<vornith::ui::ParameterRotary> knob;
    juce::ComponentPeer* peer = nullptr;
    const juce::int64 start = juce::Time::currentTimeMillis();
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys none {};
};

TEST_F (RealWindowKnob, ADoubleClickThroughTheWindowIsOneGestureWithTheDefault)
{
    ASSERT_NE (peer, nullptr) << "no window: run under an X server (xvfb-run)";
    const auto cutoff = (int) ControlRig::control ("filter.frequency");
    rig.model.store (ControlRig::control ("filter.frequency"), 0.9f);
    const juce::Point<float> at { 30.0f, 30.0f };

    send (at, none, 0);
    send (at, left, 10);
    send (at, none, 40);
    send (at, left, 90);
    send (at, none, 120);
    quarmelo::test::dispatchPendingMessages();

    const auto byDefault = rig.model.tree().getParameter ("filter.frequency")->getDefaultValue();
    EXPECT_EQ (rig.model.calls, (std::vector<RecordingModel::Call> {
                                    RecordingModel::begin (cutoff), RecordingModel::set (cutoff, byDefault),
                                    RecordingModel::end (cutoff) }));
}

TEST_F (RealWindowKnob, ADragThroughTheWindowIsOneGesture)
{
    ASSERT_NE (peer, nullptr) << "no window: run under an X server (xvfb-run)";
    const auto cutoff = (int) ControlRig::control ("filter.frequency");
    rig.model.store (ControlRig::control ("filter.frequency"), 0.2f);

    send ({ 30.0f, 40.0f }, none, 0);
    send ({ 30.0f, 40.0f }, left, 10);
    send ({ 30.0f, 20.0f }, left, 30);
    send ({ 30.0f, -50.0f }, left, 60);
    send ({ 30.0f, -50.0f }, none, 90);
    quarmelo::test::dispatchPendingMessages();

    ASSERT_GE (rig.model.calls.size(), 3u);
    EXPECT_EQ (rig.model.calls.front(), RecordingModel::begin (cutoff));
    EXPECT_EQ (rig.model.calls.back(), RecordingModel::end (cutoff));
    EXPECT_NEAR (rig.model.calls[rig.model.calls.size() - 2].value, 0.7f, 1e-4f);
    EXPECT_EQ (rig.model.openGestures(), 0);
}
} // namespace
