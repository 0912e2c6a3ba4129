/*
 * Builds the compact LFO section and keeps it in step with the model by pulling. Controls for all
 * three LFOs are made once and only shown or hidden, with `bank` deciding which LFO the graph,
 * captions and pitch grid refer to. `refresh` mirrors the shape first, then updates the caption,
 * the grid of both graphs and the enabled states. Because it runs so often, control ids, parameter
 * pointers and the last pitch grid are cached. Edits go the other way, from the graph's callbacks
 * through `reconcileBeforeEdit` to `publish`.
 */
#include "UI/Panels/LfoPanel.h"

#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/ModSourceDrag.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Controls/SegmentedTab.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Panels/LfoExpandedEditor.h"
#include "UI/Panels/LfoPitchGrid.h"

#include <algorithm>
#include <cmath>

namespace vornith::ui044
{
namespace
{
    // Indexed by LFO 0..2. The numbers are not consecutive, so they must be looked up and not
    // computed from the LFO.
    constexpr int lfoSourceNumbers[3] { 1, 2, 17 };
    const juce::String dropMark = juce::String::fromUTF8 (" \xe2\x96\xbe"); // " ▾"

    wireframe::QuarmeloLookAndFeel& lookOf (const ui::ControlEnvironment& environment)
    {
        return environment.lookAndFeel != nullptr ? *environment.lookAndFeel
                                                  : ui::ChoiceSelector::fallbackLookAndFeel();
    }
} // namespace

preview::Control LfoPanel::lfoControlOf (int lfo, const char* suffix)
{
    // Looked up once: the refresh runs 30 times a second and must not build ids.
    static constexpr std::array<std::string_view, 10> suffixes { "rate", "depth", "shape", "dest", "sync", "division",
                                                                 "phase.mode", "phase.position", "pitch.snap",
                                                                 "shape.editable" };
    // Built on the first call. Ids count from 1, so LFO index 1 with "rate" is "lfo2.rate". A
    // suffix missing from the list still works through the last line, but builds its id text on
    // each call.
    static const auto table = []
    {
        std::array<std::array<preview::Control, suffixes.size()>, 3> controls {};
        for (int l = 0; l < 3; ++l)
            for (std::size_t s = 0; s < suffixes.size(); ++s)
                controls[(std::size_t) l][s] =
                    ui::controlForId ("lfo" + std::to_string (l + 1) + "." + std::string (suffixes[s]));
        return controls;
    }();
    const std::string_view wanted (suffix);
    for (std::size_t s = 0; s < suffixes.size(); ++s)
        if (suffixes[s] == wanted)
            return table[(std::size_t) std::clamp (lfo, 0, 2)][s];
    return ui::controlForId ("lfo" + std::to_string (std::clamp (lfo, 0, 2) + 1) + "." + suffix);
}

LfoPanel::LfoPanel (ui::ControlEnvironment& env, LfoShapeSource& shapes)
    : environment (env),
      processor (shapes),
      bankTabs (env, { "LFO 1", "LFO 2", "LFO 3" }, [this] (int i) { selectBank (i); }),
      shapeAction (env, "SHAPE" + dropMark, [this] { openPresetMenu (nullptr); }),
      expandAction (env, "GRID", [this] { openExpanded(); }),
      saveAction (env, "+", [this] { chooseShapeFile (true); })
{
    setComponentID ("lfo.editor");

    shapeAction.setComponentID ("lfo.presets");
    saveAction.setComponentID ("lfo.save");
    bankTabs.setComponentID ("lfo.bank");
    expandAction.setComponentID ("lfo.expand");
    shapeAction.setBounds (144, 8, 84, 26);
    saveAction.setBounds (236, 8, 24, 26);
    bankTabs.setBounds (16, 39, 176, 26);
    expandAction.setBounds (196, 39, 64, 26);
    graph.setBounds (16, 82, 244, 140);
    for (auto* child : std::initializer_list<juce::Component*> { &shapeAction, &saveAction, &bankTabs, &expandAction, &graph })
        addAndMakeVisible (child);

    // Must come before the `refresh` below, which makes the shown LFO's rows visible; they are
    // added hidden.
    for (int lfo = 0; lfo < 3; ++lfo)
        buildRowControls (lfo);

    // Naming the graph as the source lets it keep its own state, such as the drag in progress.
    graph.onShapeChanged = [this] (const dsp::mod::EditableShape& shape) { publish (shape, &graph); };
    graph.onBeginEdit = [this] { return reconcileBeforeEdit(); };
    graph.onGesture = [this] (bool starting) { starting ? graphEdit.open() : graphEdit.close(); };

    bank = 0;
    lastGeneration = -1;
    lastShapeIndex = -1;
    pitchRouteSlot = -2;
    refresh();
}

// The large editor goes first, while the panel it was built on is still whole. Members are then
// destroyed in reverse order of declaration, and the graph's destructor ends an open gesture; with
// `onGesture` still set, that would call `close` on a `graphEdit` that no longer exists.
LfoPanel::~LfoPanel()
{
    closeExpanded();
    shapeFiles.reset();
    // The open undo step closes with `graphEdit`, which goes before the graph.
    graph.onGesture = nullptr;
}

void LfoPanel::buildRowControls (int lfo)
{
    auto& row = rowControls[(std::size_t) lfo];
    // The row vector owns the control and keeps layout order. The returned pointer stays valid
    // when the vector grows, because only the owning pointers move, so `divisionSelectors` and
    // `startValues` can keep it.
    auto add = [&] (std::unique_ptr<juce::Component> control, juce::Rectangle<int> bounds)
    {
        control->setBounds (bounds);
        addChildComponent (*control);
        row.push_back (std::move (control));
        return row.back().get();
    };

    add (std::make_unique<ui::ParameterRotary> (environment, lfoControlOf (lfo, "rate")), { 50, 266, 40, 40 });
    add (std::make_unique<ui::ParameterRotary> (environment, lfoControlOf (lfo, "depth")), { 188, 266, 40, 40 });
    add (std::make_unique<ui::SegmentedTab> (environment, lfoControlOf (lfo, "sync"), juce::StringArray()),
         { 16, 348, 116, 28 });
    divisionSelectors[(std::size_t) lfo] =
        add (std::make_unique<ui::ChoiceSelector> (environment, lfoControlOf (lfo, "division"), 9.0f),
             { 144, 348, 116, 28 });
    add (std::make_unique<ui::ChoiceSelector> (environment, lfoControlOf (lfo, "dest"), 9.0f), { 16, 386, 244, 28 });
    add (std::make_unique<ui::ChoiceSelector> (environment, lfoControlOf (lfo, "phase.mode"), 9.0f),
         { 16, 424, 116, 28 });
    startValues[(std::size_t) lfo] =
        add (std::make_unique<ParameterValue> (environment, lfoControlOf (lfo, "phase.position"), "START"),
             { 144, 424, 116, 28 });
    auto handle = std::make_unique<ui::moddrag::ModSourceHandle> (lookOf (environment), lfoSourceNumbers[lfo]);
    handle->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    add (std::move (handle), { 0, 42, 16, 18 });
}

//==============================================================================
void LfoPanel::selectBank (int lfo)
{
    bank = std::clamp (lfo, 0, 2);
    const int tab = std::min (bank, bankTabs.labels.size() - 1);
    if (bankTabs.selected != tab)
    {
        bankTabs.selected = tab;
        bankTabs.repaint();
    }
    // These belong to the LFO shown before; forgetting them makes the refresh start afresh for the
    // new one.
    lastGeneration = -1;
    lastShapeIndex = -1;
    pitchRouteSlot = -2;
    if (expanded != nullptr)
    {
        // Closed first, since `openExpanded` does nothing while a large editor exists.
        closeExpanded();
        openExpanded();
    }
    refresh();
}

void LfoPanel::showBankRows()
{
    for (int lfo = 0; lfo < 3; ++lfo)
        for (auto& control : rowControls[(std::size_t) lfo])
            control->setVisible (lfo == bank);
}

void LfoPanel::enableDependentControls()
{
    const bool hasModel = environment.model != nullptr;
    for (int lfo = 0; lfo < 3; ++lfo)
    {
        // Worked out for hidden LFOs too, so their rows are right as soon as their tab is chosen.
        // Without a model both dependent controls are disabled.
        const bool synced = hasModel && ui::storedValue (environment, lfoControlOf (lfo, "sync")) > 0.5f;
        const bool locked = hasModel && ui::storedValue (environment, lfoControlOf (lfo, "phase.mode")) > 0.5f;
        if (auto* division = divisionSelectors[(std::size_t) lfo])
            division->setEnabled (synced);
        if (auto* start = startValues[(std::size_t) lfo])
            start->setEnabled (locked);
    }
}

void LfoPanel::refresh()
{
    showBankRows();

    bool changed = false;
    // Only the row visibility is up to date at this point; the caption, grids and enabled states
    // keep their last values until a later refresh gets through.
    if (! mirrorShape (changed))
        return;
    if (changed)
        setShapeCaption (waveformCaption (lastEditable, lastShapeIndex));

    const auto grid = pitchGrid();
    graph.setPitchGrid (grid);
    if (expanded != nullptr)
        expanded->update (grid);

    enableDependentControls();
}

juce::String LfoPanel::waveformCaption (bool editable, int index) const
{
    if (editable)
        return "CUSTOM" + dropMark;
    const auto names = ui::choiceNamesOf (ui::parameterFor (environment, lfoControl ("shape")));
    if (names.isEmpty())
        return "SHAPE" + dropMark;
    // Clamping makes the initial index of -1 show the first name.
    return names[std::clamp (index, 0, names.size() - 1)] + dropMark;
}

void LfoPanel::setShapeCaption (const juce::String& text)
{
    if (shapeAction.label == text)
        return;
    shapeAction.label = text;
    shapeAction.repaint();
}

juce::RangedAudioParameter* LfoPanel::parameterOf (preview::Control control) const
{
    // Found once per control and tree: a lookup builds the id text.
    if (! preview::isValidControl (control))
        return nullptr;
    // An entry is refilled only when the tree differs. A failed lookup is remembered as null for
    // that tree, and without a tree the empty entry already matches, so nothing is looked up.
    auto& entry = parameterCache[preview::indexOf (control)];
    if (entry.tree != environment.parameters)
        entry = { environment.parameters, ui::parameterFor (environment, control) };
    return entry.parameter;
}

float LfoPanel::raw (preview::Control control) const
{
    auto* parameter = parameterOf (control);
    if (parameter == nullptr)
        return 0.0f;
    return parameter->convertFrom0to1 (ui::storedValue (environment, control));
}

const preview::ModMatrixSnapshot* LfoPanel::snapshot()
{
    if (environment.matrixSnapshot != nullptr)
        return environment.matrixSnapshot;
    if (environment.matrix == nullptr)
        return nullptr;
    // Copied into a member because the caller gets a pointer to it; the next call that copies
    // overwrites what it points to.
    snapshotCopy = environment.matrix->getModMatrixSnapshot();
    return &snapshotCopy;
}

PitchGrid LfoPanel::pitchGrid()
{
    PitchRouteInputs inputs;
    inputs.hasModel = environment.model != nullptr;
    if (inputs.hasModel)
    {
        inputs.snapNormalised = ui::storedValue (environment, lfoControl ("pitch.snap"));
        // Rounded, because a float product just under a whole number would be cut to the one
        // below. A stored 0.18349 gives 20.0004 and so 20.
        inputs.directDestination = (int) std::lround (109.0f * ui::storedValue (environment, lfoControl ("dest")));
        inputs.directDepth = raw (lfoControl ("depth"));
    }
    inputs.sourceNumber = lfoSourceNumbers[bank];
    inputs.snapshot = snapshot();

    // The grid's text is built only when what it is made from changed.
    GridKey key { inputs.hasModel, inputs.snapNormalised, inputs.directDestination, inputs.directDepth, bank,
                  pitchRouteSlot, inputs.snapshot != nullptr ? inputs.snapshot->routes : decltype (GridKey::routes) {} };
    // The route slot is both an input and a result, so a hit must also restore the slot the
    // computation left behind. If a first run starts at -2 and ends at 3, the next key holds 3 and
    // misses once; if that run ends at 3 again, later calls hit until something else in the key
    // changes.
    if (gridKey.has_value() && *gridKey == key)
    {
        pitchRouteSlot = gridSlotAfter;
        return shownGrid;
    }
    shownGrid = computePitchGrid (inputs, pitchRouteSlot);
    gridKey = std::move (key);
    gridSlotAfter = pitchRouteSlot;
    return shownGrid;
}

//==============================================================================
void LfoPanel::openExpanded()
{
    auto* parent = getParentComponent();
    if (parent == nullptr || expanded != nullptr)
        return;
    if (onBeforeExpand)
        onBeforeExpand();

    expanded = std::make_unique<Expanded> (*this);

    auto area = parent->getLocalBounds();
    for (auto* child : parent->getChildren())
        if (child->getComponentID() == "quarmelo.menu-layer")
            area = child->getBounds();
    // The editor has this fixed size in its own coordinates; the transform alone fits it to
    // `area`.
    expanded->setBounds (0, 0, 784, 588);
    expanded->setTransform (expandedLfoEditorPlacement (area));

    parent->addAndMakeVisible (*expanded);
    expanded->toFront (true);
    refresh();
}

void LfoPanel::closeExpanded()
{
    if (expanded == nullptr)
        return;
    // Taken out first, so nothing reaches the editor while it goes.
    auto closing = std::move (expanded);
    closing.reset();
}

void LfoPanel::closeExpandedSoon()
{
    // Deferred so that one of the large editor's own handlers can ask for this without being
    // destroyed while it runs. The safe pointer covers a panel that goes before the message
    // arrives.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<LfoPanel> (this)]
    {
        if (safe != nullptr)
            safe->closeExpanded();
    });
}

void LfoPanel::resetDragState() noexcept
{
    // The gesture is not closed here; the release still does that, so the `onGesture` calls stay
    // paired.
    graph.dragging = false;
    graph.selectedPoint = -1;
    if (expanded != nullptr)
    {
        expanded->graph.dragging = false;
        expanded->graph.selectedPoint = -1;
    }
}

void LfoPanel::paint (juce::Graphics& g)
{
    auto& look = lookOf (environment);
    // The knob captions are centred on their knobs: RATE at 32 + 76 / 2 = 70, the same as the
    // knob's 50 + 40 / 2. Moving a knob in `buildRowControls` means moving its caption here.
    look.drawEngravedText (g, "LFO", { 16, 10, 116, 18 }, 10.0f, 1.0f, 1.0f, juce::Justification::centred);
    look.drawEngravedText (g, "RATE", { 32, 316, 76, 18 }, 8.0f, 0.5f, 1.0f, juce::Justification::centred);
    look.drawEngravedText (g, "DEPTH", { 170, 316, 76, 18 }, 8.0f, 0.5f, 1.0f, juce::Justification::centred);
}
} // namespace vornith::ui044
