// The synth page's control places: building each row's slot widgets, choosing
// the slot a row shows by its bank rule, and replacing the widget of a slot
// that stops showing.

#include "UI/Pages/Main/MainPageImpl.h"

#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/BinaryChoiceButton.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Controls/SegmentedTab.h"
#include "UI/Panels/OneShotSelector.h"
#include "State/Parameters/ParameterTables.h"

#include <string_view>

namespace vornith::ui::r73
{
namespace
{
std::string_view idOf (std::uint16_t control)
{
    // An index past the table gives an empty id, which matches none of the ids compared below.
    return control < preview::controlCount ? preview::controlIds[control] : std::string_view {};
}

/** The oscillator 0..2 of a wavetable-position row, or -1 for any other row. */
int positionRowOscillator (const geometry::ControlRow& row)
{
    // Asked for every row on every refresh: compared without building strings.
    static constexpr std::string_view positions[] { "osc1.wavetable.position", "osc2.wavetable.position",
                                                    "osc3.wavetable.position" };
    // The first control alone identifies the row.
    const auto id = idOf (row.controls[0]);
    for (int osc = 0; osc < 3; ++osc)
        if (id == positions[osc])
            return osc;
    return -1;
}

/** The LFO 0..2 of an LFO-sync control, or -1. */
int lfoOfSyncControl (std::uint16_t control)
{
    const auto id = idOf (control);
    // Ids count from 1, so "lfo2.sync" gives 1.
    for (int lfo = 0; lfo < 3; ++lfo)
        if (id == "lfo" + std::to_string (lfo + 1) + ".sync")
            return lfo;
    return -1;
}

const char* oneShotSwitchId (int oscillator)
{
    // The index is not checked here; callers pass 0..2.
    static constexpr const char* ids[] { "osc1.oneshot.enabled", "osc2.oneshot.enabled", "osc3.oneshot.enabled" };
    return ids[oscillator];
}

const char* oscillatorModeId (int oscillator)
{
    static constexpr const char* ids[] { "osc1.mode", "osc2.mode", "osc3.mode" };
    return ids[oscillator];
}

/** The LFO-division row shows its selector enabled only while that LFO syncs. */
bool isLfoDivisionRow (const geometry::ControlRow& row)
{
    // The row is recognised by its first control but stands for all three LFOs, one slot each.
    return idOf (row.controls[0]) == "lfo1.division";
}
} // namespace

float MainPage::Impl::valueOf (const char* id) const
{
    return storedValue (environment, controlForId (id));
}

//==============================================================================
void MainPage::Impl::buildBindings()
{
    // The extra place is for destinationSpec, which is built last.
    bindings.reserve (geometry::controls.size() + 1);
    for (const auto& row : geometry::controls)
        buildBinding (row);
    buildBinding (geometry::destinationSpec);
}

void MainPage::Impl::buildBinding (const geometry::ControlRow& row)
{
    Binding binding;
    // The binding keeps the row's address, and destinationSpec is told apart by address as well,
    // so rows must be passed by reference to the originals, not as copies.
    binding.row = &row;

    // Position and oscillator source rows get one slot beyond their own controls, at index
    // row.count, for a one-shot selector. With two controls, slots 0 and 1 are parameters and slot
    // 2 is the one-shot. destinationSpec is excluded even if its fields would match.
    const bool extraSlot = &row != &geometry::destinationSpec
                           && (positionRowOscillator (row) >= 0 || row.bankKind == geometry::oscillatorSource);
    const int slots = row.count + (extraSlot ? 1 : 0);

    for (int slot = 0; slot < slots; ++slot)
    {
        auto widget = makeSlotWidget (row, slot);
        adoptSlotWidget (row, slot, *widget);
        binding.slots.push_back (std::move (widget));
    }
    bindings.push_back (std::move (binding));
}

std::unique_ptr<juce::Component> MainPage::Impl::makeSlotWidget (const geometry::ControlRow& row, int slot)
{
    // The extra slot has no entry in row.controls, so it must be handled before the array is read.
    if (slot >= row.count)
    {
        const int positionOscillator = positionRowOscillator (row);
        if (positionOscillator >= 0)
            return std::make_unique<OneShotSelector> (environment, positionOscillator, true);
        return std::make_unique<OneShotSelector> (environment, row.oscIndex, false);
    }

    const auto control = preview::controlAt (row.controls[(std::size_t) slot]);
    switch (row.widgetKind)
    {
        case geometry::rotaryKnob:
            return std::make_unique<ParameterRotary> (environment, control);
        case geometry::segmentedTab:
            // Sync tabs get explicit captions; other tabs pass an empty list.
            return std::make_unique<SegmentedTab> (environment, control,
                                                   lfoOfSyncControl (row.controls[(std::size_t) slot]) >= 0
                                                       ? juce::StringArray { "FREE", "SYNC" }
                                                       : juce::StringArray {});
        case geometry::onOffSwitch:
            return std::make_unique<ActiveSwitch> (environment, control, true);
        case geometry::valueField:
            return std::make_unique<ui044::ParameterValue> (environment, control, textOfLabel (row));
        case geometry::filterTarget:
            return std::make_unique<ui044::BinaryChoiceButton> (environment, control);
        case geometry::choiceSelector:
        default:
        {
            auto selector = std::make_unique<ChoiceSelector> (environment, control, 9.0f);
            // File drops are set up here rather than in buildBinding so that a replacement widget
            // accepts them too.
            if (row.bankKind == geometry::oscillatorSource && &row != &geometry::destinationSpec)
                configureSourceDrop (*selector, row);
            return selector;
        }
    }
}

juce::String MainPage::Impl::textOfLabel (const geometry::ControlRow& row)
{
    return juce::String::fromUTF8 (row.label);
}

void MainPage::Impl::adoptSlotWidget (const geometry::ControlRow& row, int slot, juce::Component& widget)
{
    stamp (widget, row.sourceId, row.sourceRef, row.frame);

    if (slot < row.count)
    {
        const auto control = preview::controlAt (row.controls[(std::size_t) slot]);
        // emplace keeps the first widget if a control appears in several places.
        controlMap.emplace (control, &widget);
        // A filter-target button serves two controls, so both lead to it.
        if (row.widgetKind == geometry::filterTarget)
            controlMap.emplace (ui044::BinaryChoiceButton::partnerOf (control), &widget);
    }

    // Slots of one row share a frame and start hidden; refreshBinding then shows one of them.
    page.addChildComponent (widget);
}

//==============================================================================
int MainPage::Impl::selection (const Binding& binding) const
{
    // Without a model there is nothing to choose by, so the first slot shows.
    if (environment.model == nullptr)
        return 0;

    const auto& row = *binding.row;
    if (const int oscillator = positionRowOscillator (row); oscillator >= 0 && &row != &geometry::destinationSpec)
        return valueOf (oneShotSwitchId (oscillator)) >= 0.5f ? 1 : 0;

    switch (row.bankKind)
    {
        case geometry::oscillatorSource:
            if (row.oscIndex < 0 || row.oscIndex > 2)
                return 0;
            // One-shot wins over the oscillator mode, whose value picks between slots 0 and 1.
            if (valueOf (oneShotSwitchId (row.oscIndex)) >= 0.5f)
                return 2;
            return valueOf (oscillatorModeId (row.oscIndex)) >= 0.5f ? 1 : 0;
        case geometry::envelopeBank:
            return envelopeBank;
        case geometry::lfoBank:
            return lfoBank;
        case geometry::glideBank:
            // Slot 0 is for glide mode off; the banks follow it, so bank 2 shows slot 3.
            return valueOf ("voice.glide.mode") >= 0.5f ? glideBank + 1 : 0;
        default:
            return 0;
    }
}

void MainPage::Impl::refreshBindings()
{
    for (auto& binding : bindings)
        refreshBinding (binding);
}

void MainPage::Impl::refreshBinding (Binding& binding)
{
    const auto& row = *binding.row;
    // Selection does not know how many slots a row has, so the result is limited here. A row needs
    // at least one slot, as the upper bound must not fall below 0.
    const int chosen = std::clamp (selection (binding), 0, (int) binding.slots.size() - 1);

    if (chosen != binding.selected)
    {
        const bool replaceable = row.widgetKind == geometry::choiceSelector || positionRowOscillator (row) >= 0;
        // On the first pass nothing was showing, so there is nothing to replace. Later, the
        // outgoing widget is rebuilt before the loop below, which therefore reads the new pointer.
        if (binding.selected >= 0 && replaceable)
            replaceSlotWidget (binding, binding.selected);

        for (int slot = 0; slot < (int) binding.slots.size(); ++slot)
        {
            auto* widget = binding.slots[(std::size_t) slot].get();
            // A knob about to be hidden may be in mid-drag, so its gesture is ended first.
            if (slot != chosen)
                if (auto* knob = dynamic_cast<ParameterRotary*> (widget))
                    knob->cancelGesture();
            widget->setVisible (slot == chosen);
        }

        binding.selected = chosen;
        // Cached to spare a cast on each refresh. It must be renewed whenever the showing slot
        // changes, or it would point at a widget that may later be replaced.
        binding.selectedBound = dynamic_cast<BoundControl*> (binding.slots[(std::size_t) chosen].get());
        sourceNodes[juce::String::fromUTF8 (row.sourceId)] = binding.slots[(std::size_t) chosen].get();
    }

    // Only the showing slot follows the model: a slot is refreshed in the
    // same pass that shows it, before anything paints it.
    if (binding.selectedBound != nullptr)
        binding.selectedBound->refreshFromModel();

    if (isLfoDivisionRow (row))
    {
        static constexpr const char* syncIds[] { "lfo1.sync", "lfo2.sync", "lfo3.sync" };
        // Here the slot index is the LFO index: slot 1 follows "lfo2.sync".
        binding.slots[(std::size_t) chosen]->setEnabled (valueOf (syncIds[std::clamp (chosen, 0, 2)]) >= 0.5f);
    }
}

// Meant for a slot that is going out of view. The source id still leads to the old widget
// afterwards, until refreshBinding points it at the newly shown slot.
void MainPage::Impl::replaceSlotWidget (Binding& binding, int slot)
{
    const auto& row = *binding.row;
    auto fresh = makeSlotWidget (row, slot);
    stamp (*fresh, row.sourceId, row.sourceRef, row.frame);
    // Assigned rather than emplaced, because the entry exists and must move to the new widget
    // before the old one is destroyed below.
    if (slot < row.count)
        controlMap[preview::controlAt (row.controls[(std::size_t) slot])] = fresh.get();
    page.addChildComponent (*fresh);
    binding.slots[(std::size_t) slot] = std::move (fresh);
}

void MainPage::Impl::refreshPreviews()
{
    for (auto& [frame, view] : previews)
    {
        view->refresh();
        view->setBounds (frame.x, frame.y, frame.w, frame.h);
    }
}

void MainPage::Impl::refreshKeys()
{
    // Shows what the model holds, so notes not played on this page light up as well; without a
    // model all keys are up.
    for (auto& key : keys)
        key->setHeld (environment.model != nullptr && environment.model->isNoteHeld (key->getNote()));
}
} // namespace vornith::ui::r73
