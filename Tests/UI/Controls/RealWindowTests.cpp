// The knob in a real window on an X server: mouse input enters through the
// window's peer, so JUCE itself counts the clicks and orders the calls. Run
// under Xvfb (ctest label gui).

#include "ControlRig.h"
#include "MessagePump.h"

#include "SyntheticMouse.h"

#include "UI/Controls/ParameterRotary.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::RecordingModel;

// Owns a 60 x 60 knob that is its own desktop window. Tests first assert that a peer exists,
// because send() uses it without a check, then feed timed events through send() and read the calls
// recorded in rig.model.
struct RealWindowKnob : ::testing::Test
{
    RealWindowKnob()
    {
        knob = std::make_unique<vornith::ui::ParameterRotary> (rig.environment, ControlRig::control ("filter.frequency"));
        knob->setBounds (100, 100, 60, 60);
        // The peer exists only once the component is on the desktop, so it is fetched after this
        // call.
        knob->addToDesktop (0);
        knob->setVisible (true);
        peer = knob->getPeer();
    }

    ~RealWindowKnob() override
    {
        // Takes the native window away while the knob and its rig are still whole; peer must not
        // be used after this.
        knob->removeFromDesktop();
    }

    /** A mouse event through the window, `ms` milliseconds after the first. */
    void send (juce::Point<float> at, juce::ModifierKeys mods, juce::int64 ms)
    {
        // The position is relative to the knob's window, not the screen. Passing an explicit time
        // makes the gap between clicks independent of how fast the test runs.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                start + ms);
    }

    // Declared before the knob, which is built from its environment, so it is destroyed after the
    // knob.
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

    // A move with no button first puts the pointer over the knob. The two presses then follow 80
    // ms apart at one point, close enough for JUCE to count a double-click.
    send (at, none, 0);
    send (at, left, 10);
    send (at, none, 40);
    send (at, left, 90);
    send (at, none, 120);
    // Lets anything the events left in the message queue run before the calls are compared.
    quarmelo::test::dispatchPendingMessages();

    const auto byDefault = rig.model.tree().getParameter ("filter.frequency")->getDefaultValue();
    // The comparison is exact, so a gesture of its own from either single click would fail the
    // test, even one that sets no value.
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
    // This point lies above the window's top edge; a drag goes on reaching the knob while the
    // button is held.
    send ({ 30.0f, -50.0f }, left, 60);
    send ({ 30.0f, -50.0f }, none, 90);
    quarmelo::test::dispatchPendingMessages();

    // Also guards the size() - 2 index below.
    ASSERT_GE (rig.model.calls.size(), 3u);
    EXPECT_EQ (rig.model.calls.front(), RecordingModel::begin (cutoff));
    EXPECT_EQ (rig.model.calls.back(), RecordingModel::end (cutoff));
    // The last value set comes just before the closing end. The pointer rose from y 40 to y -50,
    // 90 pixels, and the value from 0.2 to 0.7, so 0.5 for 90 pixels.
    EXPECT_NEAR (rig.model.calls[rig.model.calls.size() - 2].value, 0.7f, 1e-4f);
    EXPECT_EQ (rig.model.openGestures(), 0);
}

// The knob's menus open as real popup windows.
struct RealWindowMenu : ::testing::Test
{
    // The knob needs no window of its own here, since the mouse events go straight to its
    // handlers; only the menu is a real window.
    std::unique_ptr<vornith::ui::ParameterRotary> makeKnob (const char* id)
    {
        auto knob = std::make_unique<vornith::ui::ParameterRotary> (rig.environment, ControlRig::control (id));
        knob->setBounds (0, 0, 40, 40);
        return knob;
    }

    /** Presses with `keys` and `button`, drags and releases. */
    void pressAndDrag (juce::Component& knob, juce::ModifierKeys keys, juce::ModifierKeys::Flags button)
    {
        quarmelo::test::SyntheticMouse mouse (knob);
        mouse.keys = keys;
        mouse.button = button;
        mouse.press ({ 20.0f, 20.0f });
        mouse.dragTo (0.0f, -40.0f);
        mouse.release();
    }

    ControlRig rig;
};

TEST_F (RealWindowMenu, CtrlOrRightClickOpensTheMenuWithAMatrixAndIsAPressWithoutOne)
{
    const std::pair<juce::ModifierKeys, juce::ModifierKeys::Flags> inputs[] = {
        { juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), juce::ModifierKeys::leftButtonModifier },
        { juce::ModifierKeys(), juce::ModifierKeys::rightButtonModifier },
    };
    for (const auto& [keys, button] : inputs)
    {
        auto knob = makeKnob ("filter.frequency");
        pressAndDrag (*knob, keys, button);
        // The press is followed by a drag, so this also shows that moving on after the menu opens
        // edits nothing.
        EXPECT_TRUE (rig.model.calls.empty());
        // dismissAllActiveMenus() returns true only if a menu was open, so it is both the check
        // and the clean-up that keeps this menu out of the next pass.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu opened";
        // Handles the dismissed menu's messages while the knob still exists; the knob dies at the
        // end of this pass.
        quarmelo::test::dispatchPendingMessages();
    }

    rig.environment.matrix = nullptr;
    auto knob = makeKnob ("filter.frequency");
    pressAndDrag (*knob, {}, juce::ModifierKeys::rightButtonModifier);
    // The loop above left the list empty, so these three calls all come from this one press and
    // drag.
    ASSERT_EQ (rig.model.calls.size(), 3u);
    EXPECT_EQ (rig.model.calls.front().kind, RecordingModel::Kind::begin);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (RealWindowMenu, NoMenuOpensWithoutRoutesOnAControlThatIsNoDestination)
{
    auto knob = makeKnob ("osc1.voices");
    // A negative index means the control is no destination; the test would prove nothing for a
    // control that is one.
    ASSERT_LT (rig.model.destinationIndexForControl (ControlRig::control ("osc1.voices")), 0);
    pressAndDrag (*knob, {}, juce::ModifierKeys::rightButtonModifier);
    // The matrix is still there, so unlike the case without one, the right button does not fall
    // back to an ordinary edit either.
    EXPECT_TRUE (rig.model.calls.empty());
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}
} // namespace
