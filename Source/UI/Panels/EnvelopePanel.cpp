/*
 * Shows two envelopes at a time, each with a graph, a row of controls and a modulation handle, in
 * a compact or an expanded form of the same class. The choice of family, filter and utility bank
 * is kept in the panel that `root()` returns; tabs and menu change it there and refresh that
 * panel, which passes the refresh on to its expanded editor. `refresh` works out which bank each
 * row shows. The controls for all six banks are built once in the constructor, and from then on
 * only shown, hidden and enabled.
 */
#include "UI/Panels/EnvelopePanel.h"

#include "UI/Controls/FallbackLook.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::ui044
{
namespace
{
using Box = juce::Rectangle<int>;

/** Where the children of one form sit, in design pixels. */
struct Layout
{
    // The tab areas are relative to their own tab strip; the other boxes are relative to the
    // panel. In `handles` and `controlsY` index 0 is the upper row and 1 the lower.
    Box familyTabs, targetTabs, sourceAction, upperGraph, utilityTabs, lowerGraph, expandAction;
    std::array<Box, 2> familyTabAreas;
    std::array<Box, 3> targetTabAreas;
    std::array<Box, 2> handles;
    std::array<int, 2> controlsY;
};

// The boxes depend on each other: the upper graph ends at 108 + 94 = 202 and its fields start at
// 210, the lower ends at 418 and its fields start at 426.
const Layout compactLayout {
    { 16, 39, 244, 26 },  { 16, 74, 184, 26 }, { 208, 74, 52, 26 }, { 16, 108, 244, 94 },
    { 16, 255, 244, 26 }, { 16, 290, 244, 128 }, { 196, 8, 64, 22 },
    { Box { 0, 0, 116, 26 }, Box { 128, 0, 116, 26 } },
    { Box { 0, 0, 56, 26 }, Box { 64, 0, 56, 26 }, Box { 128, 0, 56, 26 } },
    { Box { 0, 42, 16, 18 }, Box { 0, 258, 16, 18 } },
    { 210, 426 },
};

// Here the knobs start 16 pixels below their graph: 108 + 140 = 248 against 264, and 400 + 156 =
// 556 against 572.
const Layout expandedLayout {
    { 24, 24, 240, 28 },  { 24, 64, 184, 28 }, { 240, 64, 520, 28 }, { 24, 108, 736, 140 },
    { 24, 354, 240, 28 }, { 24, 400, 736, 156 }, { 736, 24, 24, 24 },
    { Box { 0, 0, 116, 28 }, Box { 124, 0, 116, 28 } },
    { Box { 0, 0, 56, 28 }, Box { 64, 0, 56, 28 }, Box { 128, 0, 56, 28 } },
    { Box { 6, 26, 16, 18 }, Box { 6, 356, 16, 18 } },
    { 264, 572 },
};

// The compact panel's value fields and the expanded editor's knobs.
constexpr std::array<int, 4> fieldX { 16, 78, 140, 202 };
// Matched by index with `fieldX` and the first four controls of a bank. The compact form therefore
// has no fields for the curves, which are bent on the graph with Alt.
constexpr std::array<const char*, 4> fieldCaptions { "A", "D", "S", "R" };
// One knob per control in bank order, 104 pixels apart, with a wider step of 120 before the three
// curves.
constexpr std::array<int, 7> knobX { 50, 154, 258, 362, 482, 586, 690 };

// The envelope each filter has of its own, shown greyed while its source is off.
constexpr std::array<int, 3> filterOwnBanks { 1, 2, 4 };

const juce::String closeLabel = juce::String::fromUTF8 ("\xc3\x97"); // "×"

/** The choice parameter that holds filter 0..2's envelope source. */
preview::Control sourceControl (int filter)
{
    // Looked up once, on the first call. An index out of range falls to the nearest filter.
    static const std::array<preview::Control, 3> controls { ui::controlForId ("filter.env.source"),
                                                            ui::controlForId ("filter2.env.source"),
                                                            ui::controlForId ("filter3.env.source") };
    return controls[(std::size_t) juce::jlimit (0, 2, filter)];
}

// Copies a layout's fixed array into the vector that the tab strips take.
template <std::size_t n>
std::vector<Box> areasOf (const std::array<Box, n>& areas)
{
    return { areas.begin(), areas.end() };
}
} // namespace

// Indexed by bank: the source number handed to the modulation handle of that bank. Bank 4, for
// example, gives 18.
const std::array<int, 6> EnvelopePanel::bankSources { 3, 4, 15, 5, 18, 16 };
// Indexed by the result of `decodedSource`, 0 to 5; the menu shows the same order with item
// numbers one higher.
const std::array<const char*, 6> EnvelopePanel::sourceNames { "OFF",  "FILTER ENV 1", "FILTER ENV 2",
                                                              "FILTER ENV 3", "ENV1", "ENV2" };
// Indexed by decoded source minus 1, since OFF has no bank. Source 3, FILTER ENV 3, leads to bank
// 4, and source 4, ENV1, to bank 3.
const std::array<int, 5> EnvelopePanel::sourceBanks { 1, 2, 4, 3, 5 };

// The tab callbacks write to `root()` and not to `this`, so a click in either form changes the one
// shared selection and both forms follow.
EnvelopePanel::EnvelopePanel (ui::ControlEnvironment& environmentToUse, SampleRateSource sampleRate, bool isExpanded,
                              EnvelopePanel* owningPanel)
    : environment (environmentToUse),
      sampleRateSource (std::move (sampleRate)),
      expanded (isExpanded),
      owner (owningPanel),
      upperGraph (environmentToUse),
      lowerGraph (environmentToUse),
      familyTabs (environmentToUse, { "AMP", "FIL ENV" },
                  [this] (int i) { root().family = i > 0 ? 1 : 0; root().refresh(); }),
      targetTabs (environmentToUse, { "1", "2", "3" },
                  [this] (int i) { root().target = juce::jlimit (0, 2, i); root().refresh(); }),
      utilityTabs (environmentToUse, { "ENV1", "ENV2" },
                   [this] (int i) { root().utilityBank = i > 0 ? 1 : 0; root().refresh(); }),
      sourceAction (environmentToUse, {}, [this] { openSourceMenu(); }),
      expandAction (environmentToUse, isExpanded ? closeLabel : juce::String ("EDIT"), [this]
                    {
                        // `onClose` is tested at the click, so it can be set after construction.
                        if (! expanded)
                            openExpanded();
                        else if (onClose)
                            onClose();
                    })
{
    setComponentID (expanded ? "envelope.expanded" : "envelope.editor");
    if (expanded)
    {
        setOpaque (true);
        setAlwaysOnTop (true);
        getProperties().set ("quarmelo.dark.editor", true);
    }

    addGraphsTabsAndActions();
    for (int bank = 0; bank < 6; ++bank)
        addBank (bank);
    // Must come last: `refreshRows` dereferences the handles of all six banks in both rows.
    refresh();
}

EnvelopePanel::~EnvelopePanel()
{
    // Destroyed explicitly while the members of this panel are still alive, since the expanded
    // editor works with its owning panel.
    expandedEditor.reset();
}

//==============================================================================
void EnvelopePanel::addGraphsTabsAndActions()
{
    upperGraph.setComponentID ("envelope.upper.curve");
    lowerGraph.setComponentID ("envelope.lower.curve");
    familyTabs.setComponentID ("envelope.family");
    targetTabs.setComponentID ("envelope.target");
    utilityTabs.setComponentID ("envelope.utility.bank");
    sourceAction.setComponentID ("envelope.source");
    expandAction.setComponentID (expanded ? "envelope.close" : "envelope.expand");

    layOutTabsAndActions();
    for (auto* child : std::initializer_list<juce::Component*> { &upperGraph, &lowerGraph, &familyTabs, &targetTabs,
                                                                 &utilityTabs, &sourceAction, &expandAction })
        addAndMakeVisible (child);
}

void EnvelopePanel::layOutTabsAndActions()
{
    const auto& layout = expanded ? expandedLayout : compactLayout;
    familyTabs.setBounds (layout.familyTabs);
    familyTabs.tabAreas = areasOf (layout.familyTabAreas);
    targetTabs.setBounds (layout.targetTabs);
    targetTabs.tabAreas = areasOf (layout.targetTabAreas);
    utilityTabs.setBounds (layout.utilityTabs);
    // The utility strip has the same size and two tabs as the family strip, so it shares its
    // areas.
    utilityTabs.tabAreas = areasOf (layout.familyTabAreas);
    sourceAction.setBounds (layout.sourceAction);
    expandAction.setBounds (layout.expandAction);
    upperGraph.setBounds (layout.upperGraph);
    lowerGraph.setBounds (layout.lowerGraph);
}

// A bank gets controls in both rows because ENV1 and ENV2 can appear above as a filter's source
// and below as utility envelopes, even both at once.
void EnvelopePanel::addBank (int bank)
{
    // The utility banks are built lower row first.
    const bool utility = bank == 3 || bank == 5;
    addRow (utility ? 1 : 0, bank);
    addRow (utility ? 0 : 1, bank);
}

void EnvelopePanel::addRow (int row, int bank)
{
    const auto& layout = expanded ? expandedLayout : compactLayout;
    const auto& controls = EnvelopeGraph::banks[(std::size_t) bank];
    // The vector owns the controls; adding them as children below does not transfer ownership.
    // They start visible, and the refresh at the end of the constructor hides those of other
    // banks.
    auto& built = rowControls[(std::size_t) row][(std::size_t) bank];
    const int y = layout.controlsY[(std::size_t) row];

    if (expanded)
        for (std::size_t i = 0; i < knobX.size(); ++i)
        {
            auto knob = std::make_unique<ui::ParameterRotary> (environment, controls[i]);
            knob->setBounds (knobX[i], y, 44, 44);
            built.push_back (std::move (knob));
        }
    else
        for (std::size_t i = 0; i < fieldX.size(); ++i)
        {
            auto field = std::make_unique<ParameterValue> (environment, controls[i], fieldCaptions[i]);
            field->setBounds (fieldX[i], y, 58, 24);
            built.push_back (std::move (field));
        }
    for (auto& control : built)
        addAndMakeVisible (*control);

    // One handle per row and bank, because its source number is fixed when it is built.
    auto& handle = rowHandles[(std::size_t) row][(std::size_t) bank];
    handle = std::make_unique<ui::moddrag::ModSourceHandle> (ui::lookFor<EnvelopePanel> (environment),
                                                             bankSources[(std::size_t) bank]);
    handle->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    handle->setBounds (layout.handles[(std::size_t) row]);
    addAndMakeVisible (*handle);
}

//==============================================================================
void EnvelopePanel::refresh()
{
    // Both forms read the same selection, so they show the same envelopes.
    const auto& selection = root();
    const int source = decodedSource (selection.target);
    const bool filterFamily = selection.family != 0;

    int upper = 0;
    // With the second filter chosen, source 4 shows bank 3. When its source is OFF, its own bank 2
    // is shown, disabled.
    if (filterFamily)
        upper = source > 0 ? sourceBanks[(std::size_t) source - 1] : filterOwnBanks[(std::size_t) juce::jlimit (0, 2, selection.target)];
    const bool upperEnabled = ! filterFamily || source != 0;
    const int lower = selection.utilityBank == 0 ? 3 : 5;

    refreshTabs();
    targetTabs.setVisible (filterFamily);
    sourceAction.setVisible (filterFamily);
    refreshSourceLabel (source);

    // Banks and sample rate are settled first. The two refreshes after them catch values that
    // changed while the bank stayed the same, and return early when nothing did.
    refreshGraph (upperGraph, upper, upperEnabled);
    refreshGraph (lowerGraph, lower, true);
    refreshSampleRate();
    upperGraph.refresh();
    lowerGraph.refresh();

    // Compared before `shownBanks` is overwritten, and overwritten before `refreshRows`, which
    // reads it.
    const bool banksChanged = shownBanks != std::array<int, 2> { upper, lower };
    shownBanks = { upper, lower };
    refreshRows (upperEnabled);

    if (expandedEditor != nullptr)
        expandedEditor->refresh();

    // The compact panel draws only its caption; the expanded editor repaints
    // when a value it prints, or the envelope it prints them for, changed.
    if (expanded)
    {
        // The upper row's seven values take places 0 to 6, the lower row's 7 to 13.
        std::array<float, 14> values {};
        for (std::size_t row = 0; row < 2; ++row)
            for (std::size_t i = 0; i < 7; ++i)
                values[row * 7 + i] =
                    ui::storedValue (environment, EnvelopeGraph::banks[(std::size_t) shownBanks[row]][i]);
        if (banksChanged || values != shownValues)
        {
            shownValues = values;
            repaint();
        }
    }
}

void EnvelopePanel::refreshTabs()
{
    const auto& selection = root();
    // Sets the selection directly instead of going through the click callback, which would call
    // `refresh` again. The inner maximum keeps the limits in order for a strip without labels.
    const auto select = [] (EditorTabs& tabs, int value)
    {
        const int clamped = juce::jlimit (0, std::max (tabs.labels.size() - 1, 0), value);
        if (tabs.selected == clamped)
            return;
        tabs.selected = clamped;
        tabs.repaint();
    };
    select (familyTabs, selection.family);
    select (targetTabs, selection.target);
    select (utilityTabs, selection.utilityBank);
}

void EnvelopePanel::refreshSourceLabel (int source)
{
    // Built only when the source changes, so a quiet refresh allocates nothing.
    if (source == shownSource)
        return;
    shownSource = source;
    sourceAction.label = juce::String (expanded ? juce::String::fromUTF8 ("SOURCE \xc2\xb7 ") : juce::String())
                         + sourceNames[(std::size_t) juce::jlimit (0, 5, source)]
                         + juce::String::fromUTF8 (" \xe2\x96\xbe");
    sourceAction.repaint();
}

void EnvelopePanel::refreshGraph (EnvelopeGraph& graph, int bank, bool enabled)
{
    if (graph.bank != bank)
    {
        // Must come before the bank changes: the graph finds the controls of its open gestures
        // through `bank`, and would otherwise end them on another envelope.
        graph.finish();
        graph.bank = bank;
        graph.refresh();
    }
    // Disabling also ends a running drag, through `EnvelopeGraph::enablementChanged`.
    graph.setEnabled (enabled);
}

void EnvelopePanel::refreshSampleRate()
{
    if (! sampleRateSource)
        return;
    const double rate = sampleRateSource();
    // Zero, infinite, NaN and negative rates are ignored, and the graphs keep the last good one,
    // 48000 at the start.
    if (! std::isnormal (rate) || rate <= 0.0)
        return;
    for (auto* graph : { &upperGraph, &lowerGraph })
        if (graph->sampleRate != rate)
        {
            graph->sampleRate = rate;
            graph->refresh();
        }
}

// The lower row stays enabled, since it shows a utility envelope whatever the filter's source is.
// Hidden controls are not updated from the model; they catch up in the refresh that shows them.
void EnvelopePanel::refreshRows (bool upperEnabled)
{
    for (std::size_t row = 0; row < 2; ++row)
        for (std::size_t bank = 0; bank < 6; ++bank)
        {
            const bool shown = (int) bank == shownBanks[row];
            for (auto& control : rowControls[row][bank])
            {
                control->setVisible (shown);
                control->setEnabled (row == 1 || upperEnabled);
                if (shown)
                    if (auto* bound = dynamic_cast<ui::BoundControl*> (control.get()))
                        bound->refreshFromModel();
            }
            rowHandles[row][bank]->setVisible (shown);
        }
}

// Reaches the expanded editor as well, so one call ends the graph drags in both forms.
void EnvelopePanel::finishDrags()
{
    upperGraph.finish();
    lowerGraph.finish();
    if (expandedEditor != nullptr)
        expandedEditor->finishDrags();
}

//==============================================================================
int EnvelopePanel::decodedSource (int filter) const
{
    const auto* model = environment.model;
    const int f = juce::jlimit (0, 2, filter);

    // Six choices spread over 0..1: a stored 0.6 gives 3, FILTER ENV 3. Without a model the source
    // reads as OFF.
    if (f != 1)
        return model == nullptr ? 0 : juce::jlimit (0, 5, juce::roundToInt (ui::storedValue (environment, sourceControl (f)) * 5.0f));

    // Filter 2 keeps a legacy mode at 0 that follows its link switch.
    const int choice = model == nullptr ? 0 : juce::roundToInt (ui::storedValue (environment, sourceControl (1)) * 6.0f);
    if (choice > 0)
        return std::min (choice, 6) - 1;
    if (model == nullptr)
        return 2;
    static const auto link = ui::controlForId ("filter2.env.link");
    // In the legacy mode the link switch decides: on means the first filter's envelope, off the
    // filter's own.
    return model->getNormalizedValue (link) > 0.5f ? 1 : 2;
}

void EnvelopePanel::openSourceMenu()
{
    const int filter = root().target;
    // Item numbers start at 1 because JUCE reports a dismissed menu as 0. In the second filter's
    // legacy mode the tick marks the source it resolves to.
    const int ticked = decodedSource (filter) + 1;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&ui::lookFor<EnvelopePanel> (environment));
    for (int item = 1; item <= 6; ++item)
        menu.addItem (item, sourceNames[(std::size_t) item - 1], true, item == ticked);

    const auto options = ui::popupOptionsFor (environment, &sourceAction,
                                              juce::PopupMenu::Options().withMaximumNumColumns (1));
    // The menu returns its result later, so the panel may be gone by then; the safe pointer turns
    // null in that case. The filter is captured now, so a change of tab while the menu is open
    // does not redirect the choice.
    menu.showMenuAsync (options, [safePanel = juce::Component::SafePointer<EnvelopePanel> (this), filter] (int result)
    {
        if (safePanel != nullptr)
            safePanel->chooseSource (filter, result);
    });
}

void EnvelopePanel::chooseSource (int filter, int result)
{
    // A dismissed menu arrives as 0 and writes nothing.
    if (result >= 1 && result <= 6 && filter >= 0 && filter <= 2)
    {
        // Filter 2's choices 1..6 leave its legacy mode at 0 behind.
        const float value = filter == 1 ? (float) result / 6.0f : (float) (result - 1) / 5.0f;
        ui::editAsOneGesture (environment, sourceControl (filter), std::min (value, 1.0f));
    }
    root().refresh();
}
} // namespace vornith::ui044
