// Content keys: equal widget states give equal keys, every value a widget
// kind shows changes its key, and kinds whose content cannot be told have
// none.

#include "ControlRig.h"

#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/BinaryChoiceButton.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Controls/PianoKey.h"
#include "UI/Controls/SegmentedTab.h"
#include "UI/Panels/EnvelopeGraph.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/OscillatorPreview.h"
#include "UI/Panels/OutputScopeView.h"
#include "UI/SkinSession/NativeSkinContent.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::ControlRig;
using vornith::skin::native::nativeSkinContentKey;
namespace ui = vornith::ui;
namespace ui044 = vornith::ui044;

using Widget = std::unique_ptr<juce::Component>;
using Change = std::function<void (juce::Component&)>;

/** One widget kind: how to build it at a fixed state, with the ref it is
    keyed under, and one change per value its key carries. */
struct KindCase
{
    const char* name;
    const char* ref;
    // Called several times per case, and must give an equal widget each time as long as the model
    // has not changed.
    std::function<Widget()> make;
    std::vector<std::pair<const char*, Change>> changes;
};

// Adapts a change written for one widget kind to the common signature. The cast is to a reference,
// so a case paired with the wrong kind throws std::bad_cast instead of quietly changing nothing.
// `Kind` has to be named at the call, because it cannot be deduced from a lambda.
template <typename Kind>
Change on (std::function<void (Kind&)> change)
{
    return [change] (juce::Component& widget) { change (dynamic_cast<Kind&> (widget)); };
}

// The count is taken from `left` alone, so both channels must be equally long. They must also fit
// the snapshot's arrays, as std::copy checks no bounds.
vornith::dsp::OutputScopeSnapshot frameOf (std::vector<float> left, std::vector<float> right)
{
    vornith::dsp::OutputScopeSnapshot frame;
    frame.count = left.size();
    std::copy (left.begin(), left.end(), frame.left.begin());
    std::copy (right.begin(), right.end(), frame.right.begin());
    return frame;
}

// Builds widgets of every kind in the table on one shared model. Changes that write to the model
// push a step onto `undo`, and a test must call undoChanges() before it builds the next widget it
// wants to compare with the original state.
struct ContentKey : ::testing::Test
{
    // Sets the size, which is part of every key, and gives the widget up as a plain Component so
    // that all kinds fit in one table.
    template <typename Kind>
    Widget sized (std::unique_ptr<Kind> widget, int width = 80, int height = 30)
    {
        widget->setBounds (0, 0, width, height);
        return widget;
    }

    Widget selector (const char* id)
    {
        return sized (std::make_unique<ui::ChoiceSelector> (rig.environment, ControlRig::control (id), 8.0f));
    }

    Widget scope (vornith::ui::orbelisk::View view)
    {
        auto widget = std::make_unique<ui044::OutputScopeView>();
        widget->setVisualizerView (view);
        // One snapshot per build gives equal keys for two scopes made this way, even in the view
        // whose key carries the snapshot serial.
        widget->pushSnapshot (frameOf ({ -0.5f, 0.5f, -0.5f }, { 0.25f, 0.0f, -0.25f }));
        return sized (std::move (widget));
    }

    /** Stores a value and lets the widget read it, as the editor's refresh does. */
    Change stored (const char* id, float value)
    {
        // Captures the fixture, so the change must not outlive it.
        return [this, id, value] (juce::Component& widget)
        {
            const auto control = ControlRig::control (id);
            // The old value is read when the change runs, not when the table is written, so
            // undoing returns to the state just before this change.
            undo.push_back ([this, control, before = rig.model.getNormalizedValue (control)]
                            { rig.model.store (control, before); });
            rig.model.store (control, value);
            // Each cast gives null for a widget of another kind, so only the refresh that fits is
            // called. Without one, the widget would go on showing the value it read before the
            // store.
            if (auto* bound = dynamic_cast<ui::BoundControl*> (&widget))
                bound->refreshFromModel();
            if (auto* graph = dynamic_cast<ui044::EnvelopeGraph*> (&widget))
                graph->refresh();
            if (auto* preview = dynamic_cast<ui044::OscillatorPreview*> (&widget))
                preview->refresh();
        };
    }

    // The table is written anew on each call. Its lambdas use the fixture's model, so they are
    // valid only while the fixture lives. Each change should alter one shown value, because the
    // tests report a failure by the name given beside it.
    std::vector<KindCase> cases()
    {
        return {
            { "selector text", "MENU-001", [this] { return selector ("osc1.mode"); },
              { { "shown text", stored ("osc1.mode", 1.0f) } } },
            { "macro caption", "TXT-200",
              [this] { return sized (std::make_unique<ui044::MacroSourceCaption> (rig.environment, 0, 8.0f)); },
              { { "name", [this] (juce::Component& w)
                  {
                      // Macro names are not parameters and cannot go through stored(), so this
                      // change records its own undo step.
                      undo.push_back ([this, before = rig.model.macroNames[0]] { rig.model.macroNames[0] = before; });
                      rig.model.macroNames[0] = "BASS";
                      dynamic_cast<ui044::MacroSourceCaption&> (w).refreshFromModel();
                  } } } },
            { "value field", "VAL-010",
              [this]
              {
                  return sized (std::make_unique<ui044::ParameterValue> (rig.environment, ControlRig::control ("amp.sustain"),
                                                                         "S"));
              },
              { { "value", stored ("amp.sustain", 0.25f) } } },
            { "filter target", "BU-100",
              [this]
              {
                  // The index has to lead to the control that the change below stores to,
                  // `osc1.filter`, or the key would stay equal and the case would fail.
                  return sized (std::make_unique<ui044::BinaryChoiceButton> (rig.environment,
                                                                             vornith::preview::controlAt (214)));
              },
              { { "state", stored ("osc1.filter", 1.0f) } } },
            { "tab", "TAB-001",
              [this]
              {
                  return sized (std::make_unique<ui::SegmentedTab> (rig.environment, ControlRig::control ("osc1.mode"),
                                                                    juce::StringArray { "A", "B", "C" }));
              },
              { { "selected index", stored ("osc1.mode", 1.0f) } } },
            { "switch", "SW-001",
              [this]
              { return sized (std::make_unique<ui::ActiveSwitch> (rig.environment, ControlRig::control ("reverb.active"), false)); },
              { { "on", stored ("reverb.active", 1.0f) } } },
            { "envelope", "ENV-001", [this] { return sized (std::make_unique<ui044::EnvelopeGraph> (rig.environment), 200, 90); },
              { { "trace and handles", stored ("amp.attack", 0.6f) },
                { "dragging", on<ui044::EnvelopeGraph> ([] (auto& graph) { graph.dragHandle = 1; }) } } },
            { "lfo", "LFO-001", [this] { return sized (std::make_unique<ui044::LfoGraph>(), 160, 70); },
              { { "trace", on<ui044::LfoGraph> ([] (auto& graph)
                  {
                      // Edits a copy and hands it over through showShape(), whereas the two grid
                      // changes write to the graph's shape directly. The shape needs at least two
                      // points.
                      auto shape = graph.shape;
                      shape.points[1].y = 0.9f;
                      graph.showShape (shape);
                  }) },
                { "time grid", on<ui044::LfoGraph> ([] (auto& graph) { graph.shape.timeGrid = 8; }) },
                { "value grid", on<ui044::LfoGraph> ([] (auto& graph) { graph.shape.valueGrid = 4; }) } } },
            { "oscillator preview", "OSC-001",
              [this]
              {
                  // Refreshed once here so that an unchanged preview has read the model in the
                  // same way as one refreshed by a stored change.
                  auto preview = std::make_unique<ui044::OscillatorPreview> (rig.environment, 0);
                  preview->refresh();
                  return sized (std::move (preview), 128, 34);
              },
              { { "mode, caption or trace", stored ("osc1.mode", 1.0f) } } },
            { "scope trace", "SCOPE-001", [this] { return scope (vornith::ui::orbelisk::waveformView); },
              { { "samples", on<ui044::OutputScopeView> ([] (auto& view)
                  { view.pushSnapshot (frameOf ({ -0.5f, 0.5f, -0.4f }, { 0.25f, 0.0f, -0.25f })); }) },
                { "sample count", on<ui044::OutputScopeView> ([] (auto& view)
                  { view.pushSnapshot (frameOf ({ -0.5f, 0.5f, -0.5f, 0.0f }, { 0.25f, 0.0f, -0.25f, 0.0f })); }) },
                { "visualiser mode", on<ui044::OutputScopeView> ([] (auto& view)
                  { view.setVisualizerView (vornith::ui::orbelisk::lissajousView); }) } } },
            { "scope visualiser", "SCOPE-001", [this] { return scope (vornith::ui::orbelisk::ribbonView); },
              { { "snapshot serial", on<ui044::OutputScopeView> ([] (auto& view)
                  { view.pushSnapshot (frameOf ({ -0.5f, 0.5f, -0.5f }, { 0.25f, 0.0f, -0.25f })); }) } } },
            { "label", "VAL-002", [this] { return sized (std::make_unique<juce::Label> ("l", "120.0")); },
              { { "text", on<juce::Label> ([] (auto& label) { label.setText ("121.0", juce::dontSendNotification); }) } } },
            { "dice", "BU-300", [this] { return sized (std::make_unique<juce::TextButton> ("ROLL")); },
              { { "text", on<juce::Button> ([] (auto& b) { b.setButtonText ("STOP"); }) },
                { "toggle", on<juce::Button> ([] (auto& b) { b.setToggleState (true, juce::dontSendNotification); }) },
                { "roll phase", [] (juce::Component& w) { w.getProperties().set ("one.note.roll.phase", 0.25f); } } } },
            { "key", "KEY-060",
              [this] { return sized (std::make_unique<ui::PianoKey> (&rig.environment, 60, false, false, nullptr), 20, 80); },
              { { "held", on<ui::PianoKey> ([] (auto& key) { key.setHeld (true); }) } } },
            { "pitch wheel", "SH-653", [this] { return sized (std::make_unique<juce::Component>()); },
              { { "value", [] (juce::Component& w) { w.getProperties().set ("performance.value", 0.75f); } } } },
            { "meter", "MTR-003",
              [this]
              {
                  // The lit count is set while building, because a meter without it has no key to
                  // compare.
                  auto meter = std::make_unique<juce::Component>();
                  meter->getProperties().set ("r73.meter.lit", 3);
                  return sized (std::move (meter));
              },
              { { "lit", [] (juce::Component& w) { w.getProperties().set ("r73.meter.lit", 4); } } } },
        };
    }

    /** Puts the model back as it was before the changes. */
    void undoChanges()
    {
        // Runs backwards so that the oldest value is written last. If one control went from 0 to
        // 0.3 to 0.6, the steps write 0.3 and then 0.
        for (auto step = undo.rbegin(); step != undo.rend(); ++step)
            (*step)();
        // Emptied so that a later call does not write these values again.
        undo.clear();
    }

    // Declared before `undo`, whose steps write to this rig's model.
    ControlRig rig;
    std::vector<std::function<void()>> undo;
};

TEST_F (ContentKey, EqualStatesGiveEqualKeysAndEveryShownValueChangesIt)
{
    for (auto& kind : cases())
    {
        // Two separate widgets from the same model state, so the equality below shows that the key
        // depends on content and not on which object is asked.
        const auto first = kind.make();
        const auto second = kind.make();
        const auto key = nativeSkinContentKey (*first, kind.ref);
        // Needed before the comparison, because two missing keys would also compare equal.
        ASSERT_TRUE (key.has_value()) << kind.name;
        EXPECT_EQ (key, nativeSkinContentKey (*second, kind.ref)) << kind.name;

        for (const auto& [field, change] : kind.changes)
        {
            // Every change starts from a new widget, so changes do not add up and each is tested
            // alone.
            const auto changed = kind.make();
            change (*changed);
            EXPECT_NE (key, nativeSkinContentKey (*changed, kind.ref)) << kind.name << ": " << field;
            undoChanges();
            // A widget built after the undo must give the first key again. This shows that the
            // model is really back, so the next change is measured against the right state.
            EXPECT_EQ (key, nativeSkinContentKey (*kind.make(), kind.ref)) << kind.name << ": " << field;
        }
    }
}

TEST_F (ContentKey, TabNamesAndSelectorControlArePartOfTheKey)
{
    // Both tabs stand on the same control and have the same number of names; only the third name
    // differs.
    ui::SegmentedTab abc (rig.environment, ControlRig::control ("osc1.mode"), { "A", "B", "C" });
    ui::SegmentedTab abd (rig.environment, ControlRig::control ("osc1.mode"), { "A", "B", "D" });
    EXPECT_NE (nativeSkinContentKey (abc, "TAB-001"), nativeSkinContentKey (abd, "TAB-001"));

    const auto osc1 = selector ("osc1.mode");
    const auto osc2 = selector ("osc2.mode");
    // The two selectors must show the same text first, or the different keys could come from the
    // text instead of from the control.
    ASSERT_EQ (dynamic_cast<ui::ChoiceSelector&> (*osc1).getText(), dynamic_cast<ui::ChoiceSelector&> (*osc2).getText());
    EXPECT_NE (nativeSkinContentKey (*osc1, "MENU-001"), nativeSkinContentKey (*osc2, "MENU-001"));
}

// Takes each kind through the values that are not its own: the ref, the size, the enabled state
// and the source id.
TEST_F (ContentKey, TheCommonValuesComeFirstForEveryKind)
{
    const std::vector<std::pair<const char*, Change>> common {
        { "width", [] (juce::Component& w) { w.setSize (81, 30); } },
        { "height", [] (juce::Component& w) { w.setSize (80, 31); } },
        { "enabled", [] (juce::Component& w) { w.setEnabled (false); } },
        { "source id", [] (juce::Component& w) { w.getProperties().set ("r73.sourceId", "r73-other"); } },
    };

    for (auto& kind : cases())
    {
        const auto base = kind.make();
        // Kinds are built at different sizes, the envelope at 200 by 90 for example. Bringing them
        // all to 80 by 30 means that setting 81 by 30 changes the width alone, and 80 by 31 the
        // height alone.
        base->setSize (80, 30);
        const auto key = nativeSkinContentKey (*base, kind.ref);
        // Same widget, same state: only the ref handed in differs, `MENU-001` against `MENU-001X`
        // for the selector.
        EXPECT_NE (key, nativeSkinContentKey (*base, juce::String (kind.ref) + "X")) << kind.name << ": ref";

        for (const auto& [field, change] : common)
        {
            const auto changed = kind.make();
            changed->setSize (80, 30);
            // These changes touch the widget and never the model, so there is nothing to undo.
            change (*changed);
            EXPECT_NE (key, nativeSkinContentKey (*changed, kind.ref)) << kind.name << ": " << field;
        }
    }
}

TEST_F (ContentKey, AbsentPropertiesReadAsTheirDefaults)
{
    struct Case
    {
        const char* ref;
        bool button;
        const char* property;
        float absentValue;
        float otherValue;
    };
    // The first two rows use the same property with different defaults, 0.5 and 0, so the default
    // depends on the ref. Each row's other value is the one that must not be taken for absent.
    const Case cases[] = {
        { "SH-653", false, "performance.value", 0.5f, 0.0f },
        { "SH-654", false, "performance.value", 0.0f, 0.5f },
        { "BU-300", true, "one.note.roll.phase", 0.0f, 0.5f },
    };

    const auto make = [] (bool button) -> Widget
    { return button ? std::make_unique<juce::TextButton> ("ROLL") : std::make_unique<juce::Component>(); };

    for (const auto& c : cases)
    {
        const auto absent = make (c.button), same = make (c.button), other = make (c.button);
        // `absent` keeps the property unset while `same` holds the default explicitly; equal keys
        // mean that the two are read alike.
        same->getProperties().set (c.property, c.absentValue);
        other->getProperties().set (c.property, c.otherValue);
        EXPECT_EQ (nativeSkinContentKey (*absent, c.ref), nativeSkinContentKey (*same, c.ref)) << c.ref;
        EXPECT_NE (nativeSkinContentKey (*absent, c.ref), nativeSkinContentKey (*other, c.ref)) << c.ref;
    }
}

TEST_F (ContentKey, NoKeyWhileAnEditorIsOpenOrForUnknownContent)
{
    ui044::MacroSourceCaption caption (rig.environment, 0, 8.0f);
    ui044::ParameterValue field (rig.environment, ControlRig::control ("amp.sustain"), "S");
    // Both have a key while their editors are closed, so the missing keys below are due to the
    // open editors and not to the kinds.
    EXPECT_TRUE (nativeSkinContentKey (caption, "TXT-200").has_value());
    EXPECT_TRUE (nativeSkinContentKey (field, "VAL-010").has_value());
    // Making the child editor visible is enough to count as open; no focus or typing is involved.
    caption.renameField().setVisible (true);
    field.textEditor().setVisible (true);

    // One has a meter's ref but no lit count, and the other a ref of no kind in the table. Neither
    // gives anything from which its content could be told.
    juce::Component meterWithoutLight, plain;
    const std::vector<std::pair<juce::Component*, const char*>> keyless {
        { &caption, "TXT-200" }, { &field, "VAL-010" }, { &meterWithoutLight, "MTR-004" }, { &plain, "IMG-001" },
    };

    for (const auto& [widget, ref] : keyless)
        EXPECT_FALSE (nativeSkinContentKey (*widget, ref).has_value()) << ref;
}
} // namespace
