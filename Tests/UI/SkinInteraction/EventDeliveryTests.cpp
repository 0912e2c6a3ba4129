// Pointer events on the picture as the live widgets receive them: exact
// event sequences written down by spy widgets, the gesture capture and its
// watchdog, the button rule, popups, file drops and re-entrant handlers.

#include "InteractionRig.h"
#include "MessagePump.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using quarmelo::test::Log;
using quarmelo::test::SpyWidget;
using quarmelo::test::SyntheticMouse;
using vornith::skin::r27::ProjectedInteraction;

/** Pumps the message queue long enough for the 30 Hz watchdog to run a few times. */
void letTheWatchdogRun()
{
    // Twelve rounds of 10 ms make about 120 ms, and a 30 Hz timer is due every 33 ms or so, which
    // gives about three runs. The pump sits inside the loop because timer callbacks arrive through
    // the message queue: one long sleep would let time pass without running them.
    for (int i = 0; i < 12; ++i)
    {
        quarmelo::test::dispatchPendingMessages();
        juce::Thread::sleep (10);
    }
}

// Joins the native page to a layer, a synthetic mouse and the shared log. The page is the base
// class, so the layer and the mouse go away before the widgets and the host they work on.
struct EventRig : quarmelo::test::ProjectedPageRig
{
    EventRig() { rebuild(); }

    /** A new layer over the page as it is now, reporting into the log. */
    void rebuild()
    {
        // The mouse was built on the old layer, so it goes before that layer is replaced and is
        // then built again on the new one.
        mouse.reset();
        // makeLayer takes the number of written controls as the number of expected routes, so a
        // widget needs both its route and its control before this call.
        layer = makeLayer();
        mouse.emplace (*layer);
        // This line comes after those the widget wrote itself. A null component means the widget
        // was deleted while handling the event.
        layer->onDispatch = [this] (const ProjectedInteraction::DispatchContext& context) {
            log.push_back ("dispatch:" + context.sourceId.toStdString() + (context.component == nullptr ? " gone" : ""));
        };
        // The spy logs its event before it calls this hook, so "captured=" follows "knob:down" or
        // "knob:up". It shows that the capture is set before the press is delivered and cleared
        // before the release is. A rebuild installs this hook again, so a test's own knob handler
        // has to be set after the rebuild.
        knob.onEvent = [this] (const char* what, const juce::MouseEvent&) {
            if (layer != nullptr && (juce::String (what) == "down" || juce::String (what) == "up"))
                log.push_back ("captured=" + layer->capturedSourceId().toStdString());
        };
    }

    /** A further spy the test may delete, drawn at (400, 400)-(480, 480),
        with the layer built again to include it. */
    std::unique_ptr<SpyWidget> addDoomedWidget()
    {
        auto doomed = std::make_unique<SpyWidget> ("doomed", log);
        host.addAndMakeVisible (*doomed);
        // The picture is drawn at twice the page size, so 200 becomes 400 and the 40-unit side
        // becomes 80 layer pixels. Layer point (440, 440) is the widget's own (20, 20).
        doomed->setBounds (200, 200, 40, 40);
        // The route holds the widget by SafePointer: once the test deletes it, the id resolves to
        // an empty target.
        routes.routes["doomed"] = { doomed.get(), {} };
        writer.add ("doomed", { 200, 200, 40, 40 });
        rebuild();
        // The caller owns the widget, while the host merely has it as a child and the route merely
        // points to it.
        return doomed;
    }

    // These three call the layer's handlers directly, so the layer has to exist. A drag is the one
    // that passes true to the synthetic event.
    void moveTo (juce::Point<float> p) { layer->mouseMove (mouse->event (p, false)); }
    void drag (juce::Point<float> p) { layer->mouseDrag (mouse->event (p, true)); }
    void release (juce::Point<float> p) { layer->mouseUp (mouse->event (p, false)); }

    std::unique_ptr<ProjectedInteraction> layer;
    // Declared after the layer so that it is destroyed first.
    std::optional<SyntheticMouse> mouse;
};

// GoogleTest builds a new fixture for each test, so each starts with an untouched page and an
// empty log. Tests that loop over cases build a further rig for each case.
struct ProjectedEvents : ::testing::Test, EventRig
{
};

// Layer points: the knob is drawn at (40, 40)-(120, 120), its centre (80, 80)
// is its own (20, 20); the spy "button" is drawn at (200, 40)-(320, 80).
struct Sequence
{
    const char* name;
    std::function<void (EventRig&)> input;
    // Compared with the complete log, so an extra or misplaced event fails as surely as a lost
    // one.
    Log expected;
};

// A layer point is halved to a page point, then the widget's origin is taken off. For the knob at
// (20, 20), a drag to (480, 380) is page (240, 190) and so (220, 170) in the knob. For the button
// at (100, 20), layer (220, 50) is page (110, 25) and so (10, 5).
const Sequence sequences[] = {
    { "press, drag far outside, release: all to the knob",
      [] (EventRig& t) {
          t.mouse->press ({ 80.0f, 80.0f });
          t.drag ({ 480.0f, 380.0f });
          t.drag ({ -300.0f, 80.0f });
          t.release ({ 700.0f, 500.0f });
      },
      { "knob:down(20,20)", "captured=knob", "dispatch:knob", "knob:drag(220,170)", "dispatch:knob", "knob:drag(-170,20)",
        "dispatch:knob", "knob:up(330,230)", "captured=", "dispatch:knob" } },
    { "a cancelled gesture: a far release, no report, later events ignored",
      [] (EventRig& t) {
          t.mouse->press ({ 80.0f, 80.0f });
          // The widget still gets an up, so it is not left believing it is pressed. The point lies
          // far outside its bounds, and no dispatch line follows, unlike after a real release.
          t.layer->cancelInteraction();
          t.drag ({ 100.0f, 80.0f });
          t.release ({ 100.0f, 80.0f });
      },
      { "knob:down(20,20)", "captured=knob", "dispatch:knob", "knob:up(-100000,-100000)", "captured=" } },
    { "resizing the layer cancels; the next drag is ignored",
      [] (EventRig& t) {
          t.mouse->press ({ 80.0f, 80.0f });
          // One pixel more than the rig's 600 is enough. The size has to differ, as JUCE does not
          // report a resize to the same size.
          t.layer->setSize (800, 601);
          t.drag ({ 90.0f, 80.0f });
      },
      { "knob:down(20,20)", "captured=knob", "dispatch:knob", "knob:up(-100000,-100000)", "captured=" } },
    { "a new projection cancels",
      [] (EventRig& t) {
          t.mouse->press ({ 80.0f, 80.0f });
          // The writer has not changed, so even a projection with the same content ends the
          // gesture.
          EXPECT_TRUE (t.layer->setProjection (t.writer.write()));
          t.release ({ 80.0f, 80.0f });
      },
      { "knob:down(20,20)", "captured=knob", "dispatch:knob", "knob:up(-100000,-100000)", "captured=" } },
    { "a refused projection keeps the gesture",
      [] (EventRig& t) {
          t.mouse->press ({ 80.0f, 80.0f });
          // An empty var is refused and the old projection stays in use: the release still maps to
          // (20, 20) and is reported as usual.
          EXPECT_FALSE (t.layer->setProjection ({}));
          t.release ({ 80.0f, 80.0f });
      },
      { "knob:down(20,20)", "captured=knob", "dispatch:knob", "knob:up(20,20)", "captured=", "dispatch:knob" } },
    { "hiding the layer cancels",
      [] (EventRig& t) {
          t.mouse->press ({ 80.0f, 80.0f });
          t.layer->setVisible (false);
      },
      { "knob:down(20,20)", "captured=knob", "dispatch:knob", "knob:up(-100000,-100000)", "captured=" } },
    { "a press on bare picture reaches nobody",
      [] (EventRig& t) {
          // Page point (300, 250) lies on neither widget. The target is settled at the press, so
          // dragging onto the knob afterwards does not start a gesture.
          t.mouse->press ({ 600.0f, 500.0f });
          t.drag ({ 80.0f, 80.0f });
          t.release ({ 80.0f, 80.0f });
      },
      {} },
    { "moving from A onto B: A exit, B enter, B move",
      [] (EventRig& t) {
          // The first move gives an enter and a move but a single dispatch for both. On the way to
          // the button, the knob's exit has its own dispatch before the button is entered. The
          // last point is bare picture, so it brings just an exit.
          t.moveTo ({ 80.0f, 80.0f });
          t.moveTo ({ 90.0f, 80.0f });
          t.moveTo ({ 220.0f, 50.0f });
          t.moveTo ({ 600.0f, 500.0f });
      },
      { "knob:enter(20,20)", "knob:move(20,20)", "dispatch:knob", "knob:move(25,20)", "dispatch:knob",
        "knob:exit(-100000,-100000)", "dispatch:knob", "button:enter(10,5)", "button:move(10,5)", "dispatch:button",
        "button:exit(-100000,-100000)", "dispatch:button" } },
    { "wheel and double click go to the widget under the pointer",
      [] (EventRig& t) {
          // No move comes first and no enter is logged: the wheel and the double click find their
          // widget from their own point and do not count as hovering.
          t.layer->mouseWheelMove (t.mouse->event ({ 80.0f, 80.0f }, false), juce::MouseWheelDetails { 0.0f, 0.5f, false, false, false });
          t.layer->mouseDoubleClick (t.mouse->event ({ 220.0f, 50.0f }, false));
      },
      { "knob:wheel(20,20)", "dispatch:knob", "button:double(10,5)", "dispatch:button" } },
    { "a disabled widget takes no pointer input",
      [] (EventRig& t) {
          // The layer was built while the knob was enabled. Routes read the flag at each resolve,
          // so the change counts without a rebuild.
          t.knob.setEnabled (false);
          t.moveTo ({ 80.0f, 80.0f });
          t.mouse->press ({ 80.0f, 80.0f });
          t.release ({ 80.0f, 80.0f });
      },
      {} },
};

TEST_F (ProjectedEvents, EverySequenceReachesTheWidgetsExactly)
{
    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.name);
        // Some rows resize or hide the layer or disable the knob, so each row gets its own rig.
        EventRig fresh;
        sequence.input (fresh);
        EXPECT_EQ (fresh.log, sequence.expected);
        EXPECT_TRUE (fresh.layer->capturedSourceId().isEmpty());
    }
}

TEST_F (ProjectedEvents, APointOnTheHorizonOfAPerspectiveQuadIsDroppedAndReleasesFarAway)
{
    // The knob drawn as a trapezoid whose legs meet at y = 360: no native
    // point is drawn on that line.
    auto& drawnKnob = writer.controls.getReference (0);
    // The corners run from top left clockwise, in picture pixels. The width falls from 80 at y =
    // 40 to 60 at y = 120, 20 pixels for each 80 down, so it reaches zero 320 pixels below the
    // top, at y = 360. The native frame stays 40 x 40.
    drawnKnob.getDynamicObject()->setProperty (
        "sourcePlaneQuadFullPixels",
        juce::Array<juce::var> { quarmelo::test::ProjectionWriter::point (40, 40), quarmelo::test::ProjectionWriter::point (120, 40),
                                 quarmelo::test::ProjectionWriter::point (110, 120), quarmelo::test::ProjectionWriter::point (50, 120) });
    // The quad is read when the projection is written for a new layer, so the existing layer would
    // not see the change.
    rebuild();

    // The middle of the top edge is (20, 0) in the knob. The drag to y = 360 has no point in the
    // knob and leaves no line at all. The release cannot be dropped as well, or the knob would
    // stay pressed, so it is sent to the far point. It is still a real release and is therefore
    // dispatched.
    mouse->press ({ 80.0f, 40.0f });
    drag ({ 80.0f, 360.0f });
    release ({ 80.0f, 360.0f });
    EXPECT_EQ (log, (Log { "knob:down(20,0)", "captured=knob", "dispatch:knob", "knob:up(-100000,-100000)", "captured=",
                           "dispatch:knob" }));
}

/** One way a captured widget stops being usable during a drag. */
struct Loss
{
    const char* name;
    std::function<void (EventRig&)> apply;
};

TEST_F (ProjectedEvents, AWidgetThatStopsBeingUsableEndsTheGestureWithAFarRelease)
{
    // In the "replaced" case the far up still goes to the knob, which got the press, and the
    // button that now stands in the route hears nothing. With other parameter ids the component is
    // the same, yet the gesture ends, because it would go on under a changed assignment.
    const Loss losses[] = {
        { "disabled", [] (EventRig& t) { t.knob.setEnabled (false); } },
        { "hidden", [] (EventRig& t) { t.knob.setVisible (false); } },
        { "replaced", [] (EventRig& t) { t.routes.routes["knob"].component = &t.button; } },
        { "given other parameter ids", [] (EventRig& t) { t.routes.routes["knob"].parameterIds = { "filter.resonance" }; } },
        { "made paint-only", [] (EventRig& t) { t.routes.routes["knob"].paintOnly = true; } },
    };

    for (const auto& loss : losses)
    {
        SCOPED_TRACE (loss.name);
        EventRig t;
        t.mouse->press ({ 80.0f, 80.0f });
        t.drag ({ 90.0f, 80.0f });
        // Drops the lines of the press and the drag, so that what follows is due to the loss
        // alone.
        t.log.clear();
        loss.apply (t);
        // No pointer event is sent between the loss and the check: the gesture has to end without
        // one.
        letTheWatchdogRun();
        EXPECT_EQ (t.log, (Log { "knob:up(-100000,-100000)", "captured=" }));
        EXPECT_TRUE (t.layer->capturedSourceId().isEmpty());
        t.drag ({ 100.0f, 80.0f });
        t.release ({ 100.0f, 80.0f });
        // Two lines are the far up and the empty capture, so the late drag and release added
        // nothing.
        EXPECT_EQ (t.log.size(), 2u) << "the gesture is over";
    }
}

TEST_F (ProjectedEvents, TheLayerTakesTheHoveredWidgetsCursor)
{
    knob.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // The cursor is taken over on a move, so the knob's cursor has to be set before this one.
    moveTo ({ 80.0f, 80.0f });
    EXPECT_EQ (layer->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    moveTo ({ 600.0f, 500.0f });
    EXPECT_EQ (layer->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (ProjectedEvents, AWidgetThatStaysUsableKeepsItsGestureWhileTheWatchdogRuns)
{
    mouse->press ({ 80.0f, 80.0f });
    // Counterpart to the losses above: a watchdog that ended each gesture would pass those cases
    // but fail here.
    letTheWatchdogRun();
    EXPECT_EQ (layer->capturedSourceId(), "knob");
    release ({ 80.0f, 80.0f });
    // A cancelled gesture would have left "captured=" as the last line, since a cancel is not
    // dispatched.
    EXPECT_EQ (log.back(), "dispatch:knob");
}

TEST_F (ProjectedEvents, AWidgetFollowingItsOwnDragMeasuresThePointersWholeTravel)
{
    // A pedal being reordered moves under the pointer as it is dragged; like
    // a real pointer's, its press has to stay where it was on the page, or
    // the pedal would cover only part of the pointer's way.
    knob.getProperties().set ("projectedFollowNativeMovement", true);
    const auto startX = knob.getX();
    std::vector<float> travel;
    // Takes the place of the rig's hook, so no "captured=" lines are logged in this test.
    knob.onEvent = [&] (const char* what, const juce::MouseEvent& e) {
        if (juce::String (what) != "drag")
            return;
        // The pointer goes from page x 40 to 60, 80 and 50, so the travel is 20, 40 and 10. If the
        // press moved along with the knob, the second drag would measure 20 instead of 40.
        travel.push_back (e.position.x - e.mouseDownPosition.x);
        // Counted from the starting place, as the travel is the whole distance since the press.
        // The knob goes from 20 to 40, 60 and 30; adding the travel to its current place would
        // count earlier drags twice.
        knob.setTopLeftPosition (startX + juce::roundToInt (travel.back()), knob.getY());
    };

    mouse->press ({ 80.0f, 80.0f });
    drag ({ 120.0f, 80.0f });
    drag ({ 160.0f, 80.0f });
    drag ({ 100.0f, 80.0f });
    release ({ 100.0f, 80.0f });
    EXPECT_EQ (travel, (std::vector<float> { 20.0f, 40.0f, 10.0f })) << "half a layer pixel per page unit";
}

/** A real button under the layer, counting its clicks. */
struct CountingButton : juce::TextButton
{
    CountingButton() { onClick = [this] { ++clicks; }; }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        // The button handles the drag first, so the hook runs with its state already updated and
        // before control returns to the layer.
        juce::TextButton::mouseDrag (e);
        if (duringDrag)
            duringDrag();
    }
    int clicks = 0;
    std::function<void()> duringDrag;
};

// Adds a third widget to the page. The button is destroyed before the layer in the base class, and
// the route's SafePointer then resolves to nothing.
struct ButtonRig : EventRig
{
    ButtonRig()
    {
        host.addAndMakeVisible (realButton);
        realButton.setBounds (100, 100, 60, 20); // drawn at (200, 200)-(320, 240)
        routes.routes["real"] = { &realButton, { "osc1.filter" } };
        writer.add ("real", { 100, 100, 60, 20 });
        // The base constructor has already built a layer for two controls, so it is built again
        // with the third one in it.
        rebuild();
    }

    CountingButton realButton;
};

struct ProjectedButton : ::testing::Test, ButtonRig
{
};

TEST_F (ProjectedButton, AButtonClicksOnlyWhenReleasedOverItself)
{
    struct Case
    {
        const char* name;
        std::function<void (ButtonRig&)> input;
        int clicks;
    };
    // The press is at (10, 10) in the button. Layer x 400 is page 200 and so 100 in the button,
    // past its width of 60; (230, 230) is (15, 15), inside again. The cancelled press gets its up
    // at the far point and so does not click. The last case enables the button again before the
    // release, so the missing click comes from the ended gesture and not from the button being
    // disabled.
    const Case cases[] = {
        { "released over itself", [] (ButtonRig& t) { t.mouse->press ({ 220.0f, 220.0f }); t.drag ({ 230.0f, 220.0f }); t.release ({ 230.0f, 220.0f }); }, 1 },
        { "released elsewhere", [] (ButtonRig& t) { t.mouse->press ({ 220.0f, 220.0f }); t.drag ({ 400.0f, 220.0f }); t.release ({ 400.0f, 220.0f }); }, 0 },
        { "dragged off and back", [] (ButtonRig& t) { t.mouse->press ({ 220.0f, 220.0f }); t.drag ({ 400.0f, 220.0f }); t.drag ({ 230.0f, 230.0f }); t.release ({ 230.0f, 230.0f }); }, 1 },
        { "cancelled press", [] (ButtonRig& t) { t.mouse->press ({ 220.0f, 220.0f }); t.layer->cancelInteraction(); t.release ({ 220.0f, 220.0f }); }, 0 },
        { "disabled while held", [] (ButtonRig& t) { t.mouse->press ({ 220.0f, 220.0f }); t.realButton.setEnabled (false); letTheWatchdogRun(); t.realButton.setEnabled (true); t.release ({ 220.0f, 220.0f }); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ButtonRig t;
        c.input (t);
        EXPECT_EQ (t.realButton.clicks, c.clicks);
    }
}

TEST_F (ProjectedButton, TheButtonRuleSkipsAGestureThatEndedDuringTheDrag)
{
    // The cancel comes from inside the button's own drag handler, so the gesture is already over
    // when that call returns to the layer.
    realButton.duringDrag = [this] { layer->cancelInteraction(); };
    mouse->press ({ 220.0f, 220.0f });
    drag ({ 230.0f, 220.0f });
    // The drag point is (15, 10), inside the button, so the normal state cannot come from the
    // pointer having left it.
    EXPECT_EQ (realButton.getState(), juce::Button::buttonNormal) << "the rule of the ended gesture did not run";
    release ({ 230.0f, 220.0f });
    EXPECT_EQ (realButton.clicks, 0);
}

TEST_F (ProjectedEvents, AHandlerMayDeleteItsWidget)
{
    auto doomed = addDoomedWidget();
    // The reset also destroys the std::function this handler runs in, so nothing may follow it
    // here. SpyWidget::write logs its line before the call and touches no member after it.
    doomed->onEvent = [&doomed] (const char*, const juce::MouseEvent&) { doomed.reset(); };
    SyntheticMouse pointer (*layer);

    pointer.press ({ 440.0f, 440.0f });
    // The dispatch is still made, with a null component. No "captured=" lines appear, as the rig's
    // hook sits on the knob alone.
    EXPECT_EQ (log, (Log { "doomed:down(20,20)", "dispatch:doomed gone" }));
    layer->mouseDrag (pointer.event ({ 450.0f, 440.0f }, true));
    layer->mouseUp (pointer.event ({ 450.0f, 440.0f }, false));
    EXPECT_EQ (log.size(), 2u);
    EXPECT_TRUE (layer->capturedSourceId().isEmpty());
}

TEST_F (ProjectedEvents, AHandlerOrCallbackMayDeleteTheLayer)
{
    // The first deletes the layer while it is delivering the press, the second while it is
    // reporting it. In the second the layer's callback destroys its own std::function, so the
    // reset has to be its last step.
    const std::function<void (EventRig&)> deleters[] = {
        [] (EventRig& t) { t.knob.onEvent = [&t] (const char*, const juce::MouseEvent&) { t.layer.reset(); }; },
        [] (EventRig& t) { t.layer->onDispatch = [&t] (const ProjectedInteraction::DispatchContext&) { t.layer.reset(); }; },
    };

    for (const auto& arrange : deleters)
    {
        // The layer is gone after each case, so the next one needs a new rig.
        EventRig t;
        arrange (t);
        SyntheticMouse pointer (*t.layer);
        pointer.press ({ 80.0f, 80.0f });
        EXPECT_EQ (t.layer, nullptr);
        EXPECT_EQ (t.log.front(), "knob:down(20,20)");
    }

    // Deleted inside a move, after the exit of the previous widget.
    EventRig t;
    t.moveTo ({ 80.0f, 80.0f });
    // Set after the first move, so that the knob is already hovered and the next move begins with
    // its exit.
    t.knob.onEvent = [&t] (const char* what, const juce::MouseEvent&) {
        if (juce::String (what) == "exit")
            t.layer.reset();
    };
    t.layer->mouseMove (t.mouse->event ({ 220.0f, 50.0f }, false));
    EXPECT_EQ (t.layer, nullptr);
    // The exit is the last line: with the layer gone, the button gets neither enter nor move.
    EXPECT_EQ (t.log.back(), "knob:exit(-100000,-100000)");
}

TEST_F (ProjectedEvents, AnExitThatDeletesTheNextWidgetLeavesThePointerOverNothing)
{
    auto doomed = addDoomedWidget();
    // Set after addDoomedWidget, whose rebuild puts the rig's own hook back on the knob.
    knob.onEvent = [&doomed] (const char* what, const juce::MouseEvent&) {
        if (juce::String (what) == "exit")
            doomed.reset();
    };

    // Any cursor other than the normal one will do: it makes the later return to normal visible.
    knob.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    moveTo ({ 80.0f, 80.0f });
    ASSERT_EQ (layer->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    log.clear();
    // The point lies on the doomed widget, which the knob's exit deletes before it can be entered.
    // The exit is dispatched for the knob and nothing is delivered after it.
    moveTo ({ 440.0f, 440.0f });

    ASSERT_EQ (doomed, nullptr);
    EXPECT_EQ (log, (Log { "knob:exit(-100000,-100000)", "dispatch:knob" }));
    EXPECT_EQ (layer->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // Nothing is left hovered: coming back to the knob is a fresh entry.
    log.clear();
    moveTo ({ 80.0f, 80.0f });
    EXPECT_EQ (log, (Log { "knob:enter(20,20)", "knob:move(20,20)", "dispatch:knob" }));
}

/** A component that opens itself as a modal popup when asked. */
struct Popup : juce::Component
{
    Popup() { setSize (50, 30); }
};

TEST_F (ProjectedEvents, APopupOpenedUnderTheOwnerIsPlacedAndReported)
{
    Popup menu, stray;
    // Added without being shown, as entering the modal state makes it visible. The rig names no
    // popup owner, and a child of the host counts as lying under the owner.
    host.addChildComponent (menu);
    juce::Component::SafePointer<juce::Component> reported;
    juce::Rectangle<float> placedAt;
    // Called before the dispatch, so a popup is already placed when the dispatch reports it.
    layer->onNativePopup = [&] (juce::Component& popup, juce::Rectangle<float> anchor) {
        log.push_back ("popup");
        placedAt = anchor;
        EXPECT_EQ (&popup, &menu);
    };
    layer->onDispatch = [&] (const ProjectedInteraction::DispatchContext& context) {
        reported = context.popup;
        log.push_back ("dispatch:" + context.sourceId.toStdString());
    };

    // The popup opens inside the press handler, so it is modal by the time the handler returns to
    // the layer.
    knob.onEvent = [&] (const char* what, const juce::MouseEvent&) {
        if (juce::String (what) == "down")
            menu.enterModalState (false);
    };
    mouse->press ({ 80.0f, 80.0f });
    EXPECT_EQ (log, (Log { "knob:down(20,20)", "popup", "dispatch:knob" }));
    EXPECT_EQ (reported.getComponent(), &menu);
    EXPECT_EQ (placedAt, layer->projectedBounds ("knob"));
    menu.exitModalState (0);
    // Ends the held gesture so that the next press starts a new one. The far up this logs is
    // removed by the clear below.
    layer->cancelInteraction();

    // A modal component outside the owner is not the widget's popup.
    log.clear();
    knob.onEvent = [&] (const char* what, const juce::MouseEvent&) {
        if (juce::String (what) == "down")
            stray.enterModalState (false);
    };
    mouse->press ({ 80.0f, 80.0f });
    EXPECT_EQ (log, (Log { "knob:down(20,20)", "dispatch:knob" }));
    EXPECT_EQ (reported.getComponent(), nullptr);
    stray.exitModalState (0);
    layer->cancelInteraction();

    // While a modal component blocks the layer, presses are ignored.
    log.clear();
    knob.onEvent = nullptr;
    // The stray popup has no link to the layer, so JUCE treats the layer as blocked by it.
    stray.enterModalState (false);
    mouse->press ({ 80.0f, 80.0f });
    EXPECT_TRUE (log.empty());
    stray.exitModalState (0);
    // JUCE completes the end of a modal state through the message queue, so it is pumped while the
    // popups still exist.
    quarmelo::test::dispatchPendingMessages();
}

TEST_F (ProjectedEvents, AModalComponentOpenBeforeThePressIsNotItsPopup)
{
    // The owner holds the page and a modal panel the layer lies in, so the
    // layer is not blocked and the panel passes every test but "new".
    juce::Component owner, panel;
    owner.addAndMakeVisible (host);
    owner.addAndMakeVisible (panel);
    // Built by hand because makeLayer names no popup owner. The 2 has to match the knob and the
    // button in the projection.
    layer = std::make_unique<ProjectedInteraction> (host, routes.routing (2, &owner), writer.write());
    layer->setBounds (0, 0, 800, 600);
    panel.addAndMakeVisible (*layer);
    SyntheticMouse pointer (*layer);
    juce::Component::SafePointer<juce::Component> reported;
    int placed = 0;
    layer->onNativePopup = [&] (juce::Component&, juce::Rectangle<float>) { ++placed; };
    layer->onDispatch = [&] (const ProjectedInteraction::DispatchContext& context) { reported = context.popup; };
    knob.onEvent = nullptr;

    // Modal before the press, so it is no result of the knob's handler: it is neither placed nor
    // reported.
    panel.enterModalState (false);
    pointer.press ({ 80.0f, 80.0f });
    EXPECT_EQ (log, (Log { "knob:down(20,20)" }));
    EXPECT_EQ (reported.getComponent(), nullptr);
    EXPECT_EQ (placed, 0);
    layer->cancelInteraction();
    panel.exitModalState (0);
    // The panel and the owner are locals and go before the layer and the host, which belong to the
    // fixture, so both are taken out of them first.
    panel.removeChildComponent (layer.get());
    owner.removeChildComponent (&host);
    quarmelo::test::dispatchPendingMessages();
}

TEST_F (ProjectedEvents, FilesDroppedOnTheControlReachItsWidget)
{
    const juce::StringArray files { "/tmp/a.wav" };
    EXPECT_TRUE (layer->isInterestedInFileDrag (files));
    // Dropped at layer (80, 80), the knob's own (20, 20). No press or move is needed first.
    layer->filesDropped (files, 80, 80);
    EXPECT_EQ (log, (Log { "knob:files(20,20)/tmp/a.wav", "dispatch:knob" }));

    // One accepting widget is enough for the layer to show interest, so both have to refuse. The
    // button goes on refusing below, which leaves the answer to the knob.
    knob.acceptsFiles = false;
    button.acceptsFiles = false;
    EXPECT_FALSE (layer->isInterestedInFileDrag (files));
    knob.acceptsFiles = true;
    knob.setEnabled (false);
    EXPECT_FALSE (layer->isInterestedInFileDrag (files)) << "a disabled widget takes no drop";
    knob.setEnabled (true);
    layer->setVisible (false);
    EXPECT_FALSE (layer->isInterestedInFileDrag (files));
    EXPECT_FALSE (layer->isInterestedInFileDrag ({}));
}

TEST_F (ProjectedEvents, AFileDropSkipsTheWidgetsOwnHitTest)
{
    knob.round = true;
    // Layer (42, 42) is (1, 1) in the knob, about 27 units from its centre with a radius of 20.
    // Its hit test would refuse the point, yet the drop arrives.
    layer->filesDropped ({ "/tmp/a.wav" }, 42, 42);
    EXPECT_EQ (log, (Log { "knob:files(1,1)/tmp/a.wav", "dispatch:knob" }));
}

struct PopupPlacement : ::testing::Test
{
    PopupPlacement()
    {
        parent.setBounds (0, 0, 400, 300);
        parent.addAndMakeVisible (*layer);
        parent.addAndMakeVisible (popup);
        popup.setSize (200, 100);
    }

    // The order matters: the layer is made from the rig, so the rig comes first, and the layer is
    // destroyed before it.
    quarmelo::test::ProjectedPageRig rig;
    juce::Component parent;
    std::unique_ptr<ProjectedInteraction> layer = rig.makeLayer();
    juce::Component popup;
};

TEST_F (PopupPlacement, APopupGoesBelowTheAnchorOrAboveItInsideTheVisibleArea)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> layerBounds;
        juce::Point<int> popupSize;
        juce::Rectangle<float> anchor;
        juce::Point<int> expected;
    };
    // In the first case the anchor ends at 170 and 130 units are left, so 100 fit. In the second
    // it ends at 220 and 80 are left, so the popup goes to 200 - 100 = 100. At the right edge, x
    // becomes 400 - 200 = 200. In the last case the anchor is at (300, 220) in the parent and the
    // layer ends at (320, 230), so the popup lands at x 320 - 100 = 220 and y 220 - 50 = 170.
    const Case cases[] = {
        { "below", { 0, 0, 400, 300 }, { 200, 100 }, { 50, 150, 40, 20 }, { 50, 170 } },
        { "above when less than its height is left below", { 0, 0, 400, 300 }, { 200, 100 }, { 50, 200, 40, 20 }, { 50, 100 } },
        { "shifted left at the right edge", { 0, 0, 400, 300 }, { 200, 100 }, { 350, 50, 40, 20 }, { 200, 70 } },
        { "top-left when larger than the area", { 0, 0, 400, 300 }, { 500, 400 }, { 50, 50, 40, 20 }, { 0, 0 } },
        { "in the layer's coordinates", { 20, 30, 300, 200 }, { 100, 50 }, { 0, 0, 10, 10 }, { 20, 40 } },
        { "kept inside the layer", { 20, 30, 300, 200 }, { 100, 50 }, { 280, 190, 10, 10 }, { 220, 170 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before placing, because the anchor is in the layer's coordinates while the popup's
        // position is in the parent's.
        layer->setBounds (c.layerBounds);
        popup.setSize (c.popupSize.x, c.popupSize.y);
        EXPECT_TRUE (layer->placeNativePopupAtAnchor (popup, c.anchor));
        EXPECT_EQ (popup.getPosition(), c.expected);
    }
}

TEST_F (PopupPlacement, NothingIsPlacedWithoutAnAnchorAParentOrAVisibleArea)
{
    // An anchor with no width or no height is refused, even though its position is inside the
    // layer.
    EXPECT_FALSE (layer->placeNativePopupAtAnchor (popup, { 50, 50, 0, 20 }));
    EXPECT_FALSE (layer->placeNativePopupAtAnchor (popup, { 50, 50, 20, 0 }));
    juce::Component orphan;
    EXPECT_FALSE (layer->placeNativePopupAtAnchor (orphan, { 50, 50, 20, 20 }));
    layer->setBounds (500, 500, 10, 10); // no overlap with the parent
    EXPECT_FALSE (layer->placeNativePopupAtAnchor (popup, { 0, 0, 5, 5 }));
}
} // namespace
