/*
 * Builds, wires and paints the large LFO editor, a fixed 784 x 588 layout that a transform shrinks
 * to fit its area. Edits are made on the graph's own shape, which then goes through the graph's
 * `onShapeChanged` to the owning panel's `publish`; the panel's refresh comes back through
 * `update`, which rewrites captions and knobs. Most buttons only ask the panel to open a menu,
 * while segment type, curve and point removal are handled here. Publishing may end the editor's
 * life, so code that continues afterwards first checks a weak reference. Shape edits are grouped
 * into undo steps, either by `graphEdit` during a press or by a scoped step around a single
 * command.
 */
#include "UI/Panels/LfoExpandedEditor.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Panels/LfoShapeEditing.h"

#include <algorithm>
#include <cmath>

namespace vornith::ui044
{
namespace
{
    const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 "); // " · "
    const juce::String cross = juce::String::fromUTF8 ("\xc3\x97"); // "×"
    constexpr int designWidth = 784;
    constexpr int designHeight = 588;

    void setLabel (EditorAction& action, const juce::String& text)
    {
        // Captions are rewritten on every refresh, so an unchanged text leaves before it costs a
        // repaint.
        if (action.label == text)
            return;
        action.label = text;
        action.repaint();
    }

    juce::String gridCaption (const char* name, std::uint32_t divisions)
    {
        // Zero divisions stands for no grid: 0 gives "TIME GRID · FREE" and 16 gives "TIME GRID ·
        // 16".
        return juce::String (name) + dot + (divisions == 0 ? juce::String ("FREE") : juce::String ((int) divisions));
    }
} // namespace

float expandedLfoEditorScale (juce::Rectangle<int> area) noexcept
{
    const float width = (float) std::max (area.getWidth() - 24, 0);
    const float height = (float) std::max (area.getHeight() - 24, 0);
    // The tighter side decides, and the 1.0 keeps the card from growing. A 1000 x 318 area leaves
    // 976 x 294, so the scale is min(1.24, 0.5, 1.0) = 0.5.
    return std::min ({ width / (float) designWidth, height / (float) designHeight, 1.0f });
}

juce::AffineTransform expandedLfoEditorPlacement (juce::Rectangle<int> area) noexcept
{
    const float scale = expandedLfoEditorScale (area);
    const float availableWidth = (float) std::max (area.getWidth() - 24, 0);
    // In the 1000 px wide example the card is 392 px wide and starts at 12 + 976 - 392 = 596, so
    // it ends at 988, 12 px from the right side.
    return juce::AffineTransform::scale (scale).translated (
        (float) area.getX() + 12.0f + availableWidth - (float) designWidth * scale, (float) area.getY() + 12.0f);
}

// The buttons start with empty actions that `wire` fills in. The depth and start knobs take their
// controls once, here, so they stay with the LFO the panel shows now and can't follow a later bank
// change.
LfoPanel::Expanded::Expanded (LfoPanel& panel)
    : owner (panel),
      bankTabs (panel.environment, { "LFO 1", "LFO 2", "LFO 3" }, {}),
      closeAction (panel.environment, cross, {}),
      shapeAction (panel.environment, "SHAPE", {}),
      saveAction (panel.environment, "SAVE SHAPE", {}),
      timeGridAction (panel.environment, "TIME GRID", {}),
      valueGridAction (panel.environment, "VALUE GRID", {}),
      pitchSnapAction (panel.environment, "PITCH SNAP", {}),
      routeAction (panel.environment, "ROUTE", {}),
      timeModeAction (panel.environment, "TIME MODE", {}),
      phaseAction (panel.environment, "PHASE", {}),
      segmentAction (panel.environment, "SEGMENT", {}),
      removePointAction (panel.environment, "REMOVE POINT", {}),
      resetAction (panel.environment, "RESET SHAPE", {}),
      depthKnob (panel.environment, panel.lfoControl ("depth")),
      startKnob (panel.environment, panel.lfoControl ("phase.position"))
{
    setComponentID ("lfo.expanded");
    // Promises JUCE that every pixel is covered, which `paint` keeps by filling the whole area
    // first; a translucent ground would break it.
    setOpaque (true);
    setAlwaysOnTop (true);
    getProperties().set ("quarmelo.dark.editor", true);
    closeAction.setComponentID ("lfo.close");
    pitchSnapAction.setComponentID ("lfo.pitch.snap");
    bankTabs.setComponentID ("lfo.expanded.bank");
    bankTabs.selected = owner.bank;

    curveKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    curveKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    curveKnob.setRange (-1.0, 1.0, 0.0);
    curveKnob.setValue (0.0, juce::dontSendNotification);
    curveKnob.setComponentID ("lfo.segment.curve");

    // The shape is loaded before `wire` installs the callbacks, so nothing during construction can
    // publish it back to the panel.
    graph.showShape (owner.graph.shape);
    layOut();
    wire();
}

// Members are destroyed in reverse order of declaration, and the graph is declared first. A
// gesture callback fired while the graph is being destroyed would otherwise reach a `graphEdit`
// that no longer exists.
LfoPanel::Expanded::~Expanded()
{
    // The open undo step closes with `graphEdit`, which goes before the graph.
    graph.onGesture = nullptr;
}

void LfoPanel::Expanded::layOut()
{
    struct Place
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    // Places are in unscaled design pixels. The tab strip reaches x = 264 and the shape button
    // starts at 258, but the last tab area ends at 24 + 218 = 242, so the shared strip of 6 px
    // holds no tab.
    const Place places[] {
        { &bankTabs, { 24, 62, 240, 28 } },          { &shapeAction, { 258, 62, 326, 28 } },
        { &saveAction, { 600, 62, 160, 28 } },       { &closeAction, { 736, 24, 24, 24 } },
        { &graph, { 24, 110, 736, 244 } },           { &timeGridAction, { 24, 374, 172, 28 } },
        { &valueGridAction, { 212, 374, 172, 28 } }, { &pitchSnapAction, { 400, 374, 172, 28 } },
        { &routeAction, { 588, 374, 172, 28 } },     { &timeModeAction, { 24, 420, 172, 28 } },
        { &phaseAction, { 212, 420, 172, 28 } },     { &segmentAction, { 400, 420, 172, 28 } },
        { &depthKnob, { 88, 466, 44, 44 } },         { &curveKnob, { 276, 466, 44, 44 } },
        { &startKnob, { 464, 466, 44, 44 } },        { &removePointAction, { 588, 466, 172, 28 } },
        { &resetAction, { 588, 506, 172, 28 } },
    };
    for (const auto& place : places)
    {
        place.component->setBounds (place.bounds);
        addAndMakeVisible (place.component);
    }
    bankTabs.tabAreas = { { 0, 0, 70, 28 }, { 74, 0, 70, 28 }, { 148, 0, 70, 28 } };
}

void LfoPanel::Expanded::wire()
{
    // Actions that only need the panel capture it by reference, the others capture `this`. Both
    // stay valid because the callbacks are stored in children of this editor, which the panel
    // outlives.
    auto& panel = owner;
    bankTabs.onSelect = [&panel] (int lfo)
    {
        // The tab strip belongs to this editor, which a bank change replaces:
        // the change runs after the strip's click has finished.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<LfoPanel> (&panel), lfo]
        {
            if (safe != nullptr)
                safe->selectBank (lfo);
        });
    };
    closeAction.action = [this] { closeSoon(); };
    shapeAction.action = [&panel] { panel.openPresetMenu (nullptr); };
    saveAction.action = [&panel] { panel.chooseShapeFile (true); };
    timeGridAction.action = [&panel] { panel.openGridMenu (true); };
    valueGridAction.action = [&panel] { panel.openGridMenu (false); };
    pitchSnapAction.action = [&panel] { panel.openPitchMenu(); };
    routeAction.action = [&panel] { panel.openRouteMenu(); };
    timeModeAction.action = [&panel] { panel.openTimeModeMenu(); };
    phaseAction.action = [&panel] { panel.openPhaseMenu(); };
    segmentAction.action = [this] { openSegmentMenu(); };
    removePointAction.action = [this] { removeSelectedPoint(); };
    resetAction.action = [&panel] { panel.resetShape(); };

    graph.onShapeChanged = [this] (const dsp::mod::EditableShape& shape)
    {
        // Publishing can lead to this editor being destroyed; without the check `syncSelection`
        // would then touch freed members.
        const juce::WeakReference<Expanded> self (this);
        owner.publish (shape, &graph);
        if (self != nullptr)
            syncSelection();
    };
    // A false answer refuses the edit; `editSegment` and `removeSelectedPoint` ask the same hook
    // before they change the shape.
    graph.onBeginEdit = [&panel] { return panel.reconcileBeforeEdit(); };
    graph.onGesture = [this] (bool starting) { starting ? graphEdit.open() : graphEdit.close(); };
    curveKnob.onValueChange = [this] { curveKnobChanged (curveKnob.getValue()); };
    // A turn of the knob sends many value changes. Opening the step at the start of the drag and
    // closing it at the end makes them one undo step, through the same span the graph's gestures
    // use.
    curveKnob.onDragStart = [this] { graphEdit.open(); };
    curveKnob.onDragEnd = [this] { graphEdit.close(); };
}

//==============================================================================
void LfoPanel::Expanded::update (PitchGrid grid)
{
    // The text must be copied before the next line moves `grid` away.
    pitchText = grid.text;
    graph.setPitchGrid (std::move (grid));
    updateCaptions();
    if (bankTabs.selected != owner.bank)
    {
        bankTabs.selected = owner.bank;
        bankTabs.repaint();
    }
    syncSelection();
}

void LfoPanel::Expanded::updateCaptions()
{
    const auto& env = owner.environment;
    const bool hasModel = env.model != nullptr;
    setLabel (timeGridAction, gridCaption ("TIME GRID", graph.shape.timeGrid));
    setLabel (valueGridAction, gridCaption ("VALUE GRID", graph.shape.valueGrid));

    // The three choices lie at 0, 0.5 and 1 of the stored range, so doubling and rounding gives 0
    // OFF, 1 SEMI, 2 OCTAVE. Without a model the caption reads OFF.
    const auto snap = hasModel ? std::lround (2.0f * ui::storedValue (env, owner.lfoControl ("pitch.snap"))) : 0L;
    setLabel (pitchSnapAction, "PITCH SNAP" + dot + (snap <= 0 ? "OFF" : (snap == 1 ? "SEMI" : "OCTAVE")));

    // Slots count from zero and a negative one means no matrix slot, so slot 0 reads "MATRIX 1"
    // and -1 reads "DIRECT".
    const int slot = owner.pitchRouteSlot;
    setLabel (routeAction, "ROUTE" + dot + (slot < 0 ? juce::String ("DIRECT") : "MATRIX " + juce::String (slot + 1)));

    // Stays in place when there is no model, when sync is off, or when the division parameter
    // offers no names.
    juce::String time = "FREE";
    if (hasModel && ui::storedValue (env, owner.lfoControl ("sync")) > 0.5f)
    {
        const auto divisions = ui::choiceNamesOf (ui::parameterFor (env, owner.lfoControl ("division")));
        if (! divisions.isEmpty())
        {
            const int n = divisions.size();
            const float value = ui::storedValue (env, owner.lfoControl ("division"));
            // Spreads 0..1 over the choices: with 5 names, 0.5 gives 4 * 0.5 = 2, the third name.
            // The clamp keeps a stored value outside the range from indexing past the list.
            const int index = n < 2 ? 0 : std::clamp ((int) std::lround ((float) (n - 1) * value), 0, n - 1);
            time = "SYNC " + divisions[index];
        }
    }
    setLabel (timeModeAction, "TIME" + dot + time);

    const bool locked = hasModel && ui::storedValue (env, owner.lfoControl ("phase.mode")) > 0.5f;
    setLabel (phaseAction, "PHASE" + dot + (locked ? "LOCKED" : "UNLOCKED"));
}

int LfoPanel::Expanded::validActiveSegment() const
{
    // For reading only: it always yields an index into the points, even with no segment selected
    // (-1 becomes 0) or an empty shape, where the inner maximum lifts -1 to 0. It can name the
    // last point, which starts no segment, so edits use the stricter test in `editSegment`.
    return std::clamp (graph.activeSegment, 0, std::max ((int) graph.shape.count - 1, 0));
}

void LfoPanel::Expanded::syncSelection()
{
    const auto& point = graph.shape.points[(std::size_t) validActiveSegment()];
    setLabel (segmentAction, "SEGMENT" + dot + (point.hold == 1 ? "HOLD" : "CURVE"));

    {
        // While the flag is set `curveKnobChanged` returns at once, so showing a segment's curve
        // is never mistaken for the user editing it.
        const juce::ScopedValueSetter<bool> setting (updatingCurveKnob, true);
        curveKnob.setValue ((double) point.curve, juce::dontSendNotification);
    }

    const auto& env = owner.environment;
    const float depth = env.model != nullptr ? ui::storedValue (env, owner.lfoControl ("depth")) : 0.0f;
    const float start = env.model != nullptr ? ui::storedValue (env, owner.lfoControl ("phase.position")) : 0.0f;
    // The depth, curve and start captions are drawn by `paint`, not by child components, so they
    // need a repaint when one of the values differs. `shownValid` forces the first one, when the
    // remembered zeros could match by chance.
    if (shownValid && depth == shownDepth && start == shownStart && point.curve == shownCurve)
        return;
    shownDepth = depth;
    shownStart = start;
    shownCurve = point.curve;
    shownValid = true;
    repaint();
}

void LfoPanel::Expanded::closeSoon()
{
    owner.closeExpandedSoon();
}

//==============================================================================
template <typename Change>
void LfoPanel::Expanded::editSegment (Change change)
{
    // The hook comes first and the active segment is read after it, so the edit applies to the
    // graph as the hook left it. The template can live in this source file because its callers are
    // here too.
    if (graph.onBeginEdit && ! graph.onBeginEdit())
        return;
    const int segment = graph.activeSegment;
    // A segment runs from its point to the next one, so the last point has none: 4 points give
    // segments 0..2.
    if (segment < 0 || segment >= (int) graph.shape.count - 1)
        return;
    auto& point = graph.shape.points[(std::size_t) segment];
    // The change reports whether it altered the point; if not, nothing is published.
    if (! change (point))
        return;
    // The shape is brought back into valid form before it is published, so the graph and the panel
    // hold the same one.
    graph.shape = dsp::mod::sanitizeShape (graph.shape);
    const juce::WeakReference<Expanded> self (this);
    if (graph.onShapeChanged)
        graph.onShapeChanged (graph.shape);
    if (self != nullptr)
        graph.repaint();
}

void LfoPanel::Expanded::curveKnobChanged (double value)
{
    if (updatingCurveKnob)
        return;
    // The finite test is needed because `std::clamp` passes a NaN through; such a value becomes a
    // straight 0, and 1.3 becomes 1.0.
    const float curve = std::isfinite (value) ? (float) std::clamp (value, -1.0, 1.0) : 0.0f;
    const juce::WeakReference<Expanded> self (this);
    editSegment ([curve] (dsp::mod::EditableShape::Point& p)
    {
        if (p.curve == curve)
            return false;
        p.curve = curve;
        return true;
    });
    // Redraws the curve caption from the shape. The edit above may have destroyed the editor,
    // hence the check.
    if (self != nullptr)
        repaint();
}

void LfoPanel::Expanded::openSegmentMenu()
{
    const int hold = graph.shape.points[(std::size_t) validActiveSegment()].hold;
    juce::PopupMenu menu;
    menu.setLookAndFeel (owner.environment.lookAndFeel);
    menu.addItem (1, "Curve", true, hold == 0);
    menu.addItem (2, "Hold", true, hold == 1);
    // The menu answers later, when the editor may already be gone, so the callback holds a safe
    // pointer. Dismissing the menu answers 0, which `applySegmentMenu` ignores.
    menu.showMenuAsync (juce::PopupMenu::Options().withMaximumNumColumns (1).withTargetComponent (&segmentAction),
                        [safe = juce::Component::SafePointer<Expanded> (this)] (int choice)
    {
        if (safe != nullptr)
            safe->applySegmentMenu (choice);
    });
}

void LfoPanel::Expanded::applySegmentMenu (int choice)
{
    if (choice != 1 && choice != 2)
        return;
    const juce::WeakReference<Expanded> self (this);
    {
        // A menu choice has no press or release to bound its undo step, so this scope does. It
        // ends before the check below, and it is given the processor rather than the editor, which
        // may not survive the edit.
        const ScopedLfoShapeEdit step (&owner.processor);
        editSegment ([hold = choice == 2 ? 1 : 0] (dsp::mod::EditableShape::Point& p)
        {
            if (p.hold == hold)
                return false;
            p.hold = hold;
            return true;
        });
    }
    if (self != nullptr)
        syncSelection();
}

void LfoPanel::Expanded::removeSelectedPoint()
{
    if (graph.onBeginEdit && ! graph.onBeginEdit())
        return;
    // When no point is removed, this leaves before an undo step opens or anything is published.
    if (! lfoedit::removePoint (graph.shape, graph.selectedPoint))
        return;
    // The indices after the removed point move down by one: with point 2 gone, the old point 3 is
    // now 2, and a kept selection would silently name it.
    graph.selectedPoint = -1;
    graph.shape = dsp::mod::sanitizeShape (graph.shape);
    const juce::WeakReference<Expanded> self (this);
    {
        const ScopedLfoShapeEdit step (&owner.processor);
        if (graph.onShapeChanged)
            graph.onShapeChanged (graph.shape);
    }
    // Only the graph needs a repaint here; the segment caption and curve knob were already updated
    // by `syncSelection` in the shape callback.
    if (self != nullptr)
        graph.repaint();
}

//==============================================================================
void LfoPanel::Expanded::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff191c1au));
    g.setColour (juce::Colour (0xff55594fu));
    g.drawRect (getLocalBounds(), 2);

    editorText (g, "LFO EDITOR", { 24, 24, 240, 20 }, 11.0f, juce::Justification::centredLeft, true, false);

    const auto& env = owner.environment;
    juce::String depthText = "DEPTH" + dot;
    // The parameter formats its own normalised value, limited to 16 characters. Without a
    // parameter only the word and the dot are drawn.
    if (auto* depth = ui::parameterFor (env, owner.lfoControl ("depth")))
        depthText += depth->getText (ui::storedValue (env, owner.lfoControl ("depth")), 16);
    const auto curve = graph.shape.points[(std::size_t) validActiveSegment()].curve;
    const int start = juce::roundToInt (100.0f * (env.model != nullptr ? ui::storedValue (env, owner.lfoControl ("phase.position")) : 0.0f));
    // Each 128 px caption is centred under its 44 px knob: 46 + 64 equals 88 + 22, and the other
    // two pairs match the same way. Moving a knob in `layOut` means moving its caption here.
    editorText (g, depthText, { 46, 513, 128, 20 }, 8.0f, juce::Justification::centred, false, false);
    editorText (g, "CURVE" + dot + juce::String (curve, 2), { 234, 513, 128, 20 }, 8.0f, juce::Justification::centred, false, false);
    editorText (g, "START" + dot + juce::String (start) + "%", { 422, 513, 128, 20 }, 8.0f, juce::Justification::centred, false, false);

    g.setColour (juce::Colour (0xffddd8cdu));
    g.setFont (ui::menuFont (8.0f, false));
    // The pitch text from the last `update` takes the footer when there is one, else the mouse
    // help is shown.
    const auto footer = pitchText.isNotEmpty()
                          ? pitchText
                          : juce::String::fromUTF8 ("Click: add point \xc2\xb7 Drag: move \xc2\xb7 Shift-drag: free \xc2\xb7 "
                                                    "Alt-drag segment: bend \xc2\xb7 Delete: remove point");
    g.drawFittedText (footer, { 24, 550, 736, 40 }, juce::Justification::centredLeft, 2, 1.0f);
}
} // namespace vornith::ui044
