// The projected interaction layer in a real window on an X server, over
// real widgets: the instrument's knob on the real processor, a JUCE slider,
// a combo box and a drop target. Pointer input arrives through the window's
// peer as the X server's would, lands on the layer, and reaches the widgets
// through their perspective planes, which lie elsewhere than the widgets.

#include "InteractionRig.h"
#include "MessagePump.h"
#include "ProcessorRig.h"

#include "UI/Controls/ParameterRotary.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using quarmelo::test::Log;
using quarmelo::test::ProjectionWriter;
using quarmelo::test::Routes;
using quarmelo::test::SpyWidget;
using vornith::skin::r27::ProjectedInteraction;

/** Counts the host gestures of one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0, ends = 0, changes = 0;
};

/** Opens combo box menus at the place the layer says the box is drawn. */
struct ProjectedMenuLook : juce::LookAndFeel_V4
{
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override
    {
        auto options = juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label);
        if (layer != nullptr)
            options = options.withTargetScreenArea (layer->projectedScreenBoundsFor (box));
        return options;
    }

    ProjectedInteraction* layer = nullptr;
};

struct ProjectedRealWindow : ::testing::Test, quarmelo::test::ProcessorRig
{
    ProjectedRealWindow()
    {
        window.setBounds (100, 100, 600, 400);
        window.addAndMakeVisible (page);
        page.setBounds (0, 0, 300, 200);
        for (auto* widget : std::initializer_list<juce::Component*> { &knob, &slider, &box, &dropTarget })
            page.addAndMakeVisible (widget);
        knob.setBounds (20, 20, 40, 40);
        slider.setBounds (80, 20, 20, 100);
        box.setBounds (120, 20, 100, 24);
        dropTarget.setBounds (120, 60, 60, 40);
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.5, juce::dontSendNotification);
        box.addItemList ({ "SAW", "SQUARE", "TRIANGLE" }, 1);
        box.setLookAndFeel (&menuLook);

        routes.routes["knob"] = { &knob, { "filter.frequency" } };
        routes.routes["slider"] = { &slider, {} };
        routes.routes["box"] = { &box, {} };
        routes.routes["drop"] = { &dropTarget, {} };

        // The picture is the page drawn twice as large, but the knob is drawn
        // in perspective, as a trapezoid narrowing towards the bottom.
        writer.crop = { 0, 0, 600, 400 };
        writer.fullSize = { 600, 400 };
        auto& drawnKnob = writer.add ("knob", { 20, 20, 40, 40 });
        drawnKnob.getDynamicObject()->setProperty (
            "sourcePlaneQuadFullPixels",
            juce::Array<juce::var> { ProjectionWriter::point (40, 40), ProjectionWriter::point (120, 40),
                                     ProjectionWriter::point (110, 120), ProjectionWriter::point (50, 120) });
        writer.add ("slider", { 80, 20, 20, 100 });
        writer.add ("box", { 120, 20, 100, 24 });
        writer.add ("drop", { 120, 60, 60, 40 });

        layer = std::make_unique<ProjectedInteraction> (page, routes.routing (4, &window), writer.write());
        window.addAndMakeVisible (*layer);
        layer->setBounds (window.getLocalBounds());
        menuLook.layer = layer.get();

        window.addToDesktop (0);
        window.setVisible (true);
        settle();
    }

    ~ProjectedRealWindow() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
        box.setLookAndFeel (nullptr);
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

    /** A pointer event through the window's peer, in window coordinates. */
    void pointer (juce::Point<float> at, bool buttonDown, juce::int64 time)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        quarmelo::test::dispatchPendingMessages();
    }

    void click (juce::Point<float> at, juce::int64& time)
    {
        pointer (at, false, time += 20);
        pointer (at, true, time += 20);
        pointer (at, false, time += 20);
    }

    float cutoff() const { return value ("filter.frequency"); }

    Log log;
    juce::Component window, page;
    vornith::ui::ParameterRotary knob { environment, vornith::ui::controlForId ("filter.frequency") };
    juce::Slider slider;
    juce::ComboBox box;
    SpyWidget dropTarget { "drop", log };
    ProjectedMenuLook menuLook;
    Routes routes;
    ProjectionWriter writer;
    std::unique_ptr<ProjectedInteraction> layer;
};

TEST_F (ProjectedRealWindow, AKnobDraggedThroughItsPerspectiveQuadIsOneGestureAndOneUndoStep)
{
    GestureCounter gestures;
    auto* parameter = processor->getParameterTree().getParameter ("filter.frequency");
    ASSERT_NE (parameter, nullptr);
    parameter->addListener (&gestures);
    settle();
    const auto stepsBefore = undoSteps();
    const auto before = cutoff();

    // The knob's centre is drawn at (80, 73.3) in the trapezoid; the native
    // knob sits at (40, 40) in the window, outside its picture.
    auto time = juce::Time::currentTimeMillis();
    pointer ({ 80.0f, 75.0f }, false, time);
    pointer ({ 80.0f, 75.0f }, true, time += 20);
    EXPECT_EQ (layer->capturedSourceId(), "knob");
    for (float y = 65.0f; y >= -60.0f; y -= 25.0f)
        pointer ({ 80.0f, y }, true, time += 20); // far above the quad and the window
    pointer ({ 80.0f, -60.0f }, false, time += 20);
    settle();
    parameter->removeListener (&gestures);

    EXPECT_GT (cutoff(), before);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_GT (gestures.changes, 0);
    ASSERT_EQ (undoSteps(), stepsBefore + 1);
    ASSERT_TRUE (processor->undoEdit());
    EXPECT_NEAR (cutoff(), before, 1e-6f);
}

TEST_F (ProjectedRealWindow, ADoubleClickOnTheKnobResetsItAsOneUndoStep)
{
    processor->setNormalizedValue (vornith::ui::controlForId ("filter.frequency"), 0.1f);
    settle();
    const auto defaultValue = processor->getParameterTree().getParameter ("filter.frequency")->getDefaultValue();
    ASSERT_GT (std::abs (cutoff() - defaultValue), 0.05f);
    const auto stepsBefore = undoSteps();
    const auto before = cutoff();

    auto time = juce::Time::currentTimeMillis();
    click ({ 80.0f, 75.0f }, time);
    click ({ 80.0f, 75.0f }, time); // the framework reports the double click after this release
    settle();

    EXPECT_NEAR (cutoff(), defaultValue, 1e-6f);
    ASSERT_EQ (undoSteps(), stepsBefore + 1);
    ASSERT_TRUE (processor->undoEdit());
    EXPECT_NEAR (cutoff(), before, 1e-6f);
}

TEST_F (ProjectedRealWindow, ASliderDragAndTheWheelReachTheSlider)
{
    // The slider is drawn at (160, 40)-(200, 240); natively it sits at (80, 20).
    auto time = juce::Time::currentTimeMillis();
    pointer ({ 180.0f, 140.0f }, false, time);
    pointer ({ 180.0f, 140.0f }, true, time += 20);
    pointer ({ 180.0f, 100.0f }, true, time += 20);
    pointer ({ 180.0f, 60.0f }, true, time += 20);
    pointer ({ 180.0f, 60.0f }, false, time += 20);
    const auto dragged = slider.getValue();
    EXPECT_GT (dragged, 0.7);

    window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, { 180.0f, 140.0f }, time += 20,
                                        juce::MouseWheelDetails { 0.0f, -0.5f, false, false, false });
    settle();
    EXPECT_LT (slider.getValue(), dragged);
}

TEST_F (ProjectedRealWindow, AComboBoxMenuOpensAtTheProjectedAnchor)
{
    // The box is drawn at (240, 40)-(440, 88).
    auto time = juce::Time::currentTimeMillis();
    click ({ 300.0f, 60.0f }, time);
    settle();

    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr) << "no menu opened";
    const auto drawnBox = layer->projectedScreenBoundsFor (box);
    EXPECT_EQ (drawnBox.getTopLeft(), window.localPointToGlobal (juce::Point<int> (240, 40)));
    const auto menuArea = menu->getScreenBounds();
    EXPECT_NEAR (menuArea.getX(), drawnBox.getX(), 4);
    EXPECT_TRUE (std::abs (menuArea.getY() - drawnBox.getBottom()) <= 4 || std::abs (menuArea.getBottom() - drawnBox.getY()) <= 4)
        << "menu at " << menuArea.toString() << ", box drawn at " << drawnBox.toString();
    EXPECT_FALSE (menuArea.intersects (box.getScreenBounds())) << "not at the native box";
}

TEST_F (ProjectedRealWindow, FilesDroppedOnThePictureReachTheDropTarget)
{
    // The drop target is drawn at (240, 120)-(360, 200); its centre is its own (30, 20).
    juce::ComponentPeer::DragInfo drag;
    drag.files = { "/tmp/projected-drop.wav" };
    drag.position = { 300, 160 };
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_TRUE (peer->handleDragMove (drag));
    EXPECT_TRUE (peer->handleDragDrop (drag));
    settle();
    EXPECT_EQ (log, (Log { "drop:files(30,20)/tmp/projected-drop.wav" }));
}
} // namespace
