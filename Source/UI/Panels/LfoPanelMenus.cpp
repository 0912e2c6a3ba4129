// The LFO panel's option menus (time and value grid, pitch snap, pitch route,
// time mode, phase). Each answer is dropped when the panel is gone, the shown
// LFO changed or, for the menus that depend on the shape, the panel's picture
// of the shape went out of date.

#include "UI/Panels/LfoPanel.h"
#include "UI/Panels/LfoExpandedEditor.h"

#include "DSP/Modulation/ModDestinations.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <algorithm>
#include <array>

namespace vornith::ui044
{
namespace
{
    // The position in this table is the menu id minus one, both in gridMenu() and in
    // applyGridMenu(): id 1 is entry 0 (no grid) and id 5 is entry 4, 12 divisions. The first
    // entry must stay 0, because the menu names it separately as Free.
    constexpr std::array<std::uint32_t, 10> gridDivisions { 0, 2, 4, 8, 12, 16, 24, 32, 48, 64 };
    // Modulation source number of each bank, compared with the source of a matrix route; bank
    // indexes it directly and so must be 0 to 2.
    constexpr int lfoSourceNumbers[3] { 1, 2, 17 };
    const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");
} // namespace

// The button is passed as a pointer to member, so a caller can name it without knowing whether the
// large editor exists; it is applied only once expanded is known to be set.
juce::Component* LfoPanel::menuTarget (juce::Component* compact, EditorAction Expanded::*button) const
{
    // The large editor covers the page the compact panel sits behind: its
    // menus open at the button that asked.
    return expanded != nullptr ? &(expanded.get()->*button) : compact;
}

void LfoPanel::showMenu (juce::PopupMenu menu, juce::Component* target, MenuAnswer answer)
{
    menu.setLookAndFeel (environment.lookAndFeel);
    const auto options = ui::popupOptionsFor (environment, target, juce::PopupMenu::Options().withMaximumNumColumns (1));
    // The menu answers after this call has returned, so the panel is held by a SafePointer.
    // menuContext() is evaluated now, while the menu opens, which lets the answer tell whether the
    // bank or the shape has changed since.
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<LfoPanel> (this), context = menuContext(),
                                  answer = std::move (answer)] (int id)
    {
        // JUCE reports id 0 when a menu is dismissed without a choice, so item ids start at 1.
        if (safe != nullptr && id > 0)
            answer (*safe, context, id);
    });
}

//==============================================================================
juce::PopupMenu LfoPanel::gridMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Free");
    for (int i = 1; i < (int) gridDivisions.size(); ++i)
        menu.addItem (i + 1, juce::String ((int) gridDivisions[(std::size_t) i]) + " divisions");
    return menu;
}

void LfoPanel::openGridMenu (bool time)
{
    showMenu (gridMenu(), menuTarget (&expandAction, time ? &Expanded::timeGridAction : &Expanded::valueGridAction),
              [time] (LfoPanel& panel, MenuContext context, int id) { panel.applyGridMenu (context, time, id); });
}

void LfoPanel::applyGridMenu (MenuContext context, bool time, int id)
{
    // The first two comparisons catch a change the panel has already taken in: a menu opened at
    // generation 4 is ignored once lastGeneration is 6. reconcileBeforeEdit() comes last because
    // it catches a change the panel has not seen yet, and refreshes the panel when it finds one.
    if (context.bank != bank || context.generation != lastGeneration || ! reconcileBeforeEdit())
        return;
    if (id < 1 || id > (int) gridDivisions.size())
        return;
    // The copy comes from the processor and not from the graph, which may be showing a waveform
    // preview; publishing the graph's shape would replace the stored points with the preview's
    // two. Unlike publish(), this path leaves shape.editable as it is.
    auto shape = processor.lfoShape ((std::size_t) bank);
    (time ? shape.timeGrid : shape.valueGrid) = gridDivisions[(std::size_t) id - 1];
    {
        // The inner block ends the edit step before the refresh. A publish based on an outdated
        // generation can be refused, and the refresh then mirrors what the processor holds.
        const ScopedLfoShapeEdit step (&processor);
        processor.tryPublishLfoShape ((std::size_t) bank, shape, (std::uint32_t) context.generation);
    }
    refresh();
}

//==============================================================================
juce::PopupMenu LfoPanel::pitchMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Off");
    menu.addItem (2, "Semitone");
    menu.addItem (3, "Octave");
    return menu;
}

void LfoPanel::openPitchMenu()
{
    showMenu (pitchMenu(), menuTarget (&expandAction, &Expanded::pitchSnapAction),
              [] (LfoPanel& panel, MenuContext context, int id) { panel.applyPitchMenu (context, id); });
}

void LfoPanel::applyPitchMenu (MenuContext context, int id)
{
    if (context.bank != bank || context.generation != lastGeneration || ! reconcileBeforeEdit())
        return;
    if (id < 1 || id > 3)
        return;
    // Ids 1, 2 and 3 become 0, 0.5 and 1, the three positions that stepFor() in the pitch grid
    // code turns into steps of 0, 1 and 12 semitones.
    setControlInOneGesture (lfoControl ("pitch.snap"), (float) (id - 1) * 0.5f);
    refresh();
}

//==============================================================================
juce::PopupMenu LfoPanel::routeMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Direct LFO route");
    // snapshotCopy is the fallback when the environment carries no snapshot, which is why
    // openRouteMenu() calls snapshot() before it builds this menu.
    const auto* routes = environment.matrixSnapshot != nullptr ? environment.matrixSnapshot : &snapshotCopy;
    for (int slot = 0; slot < preview::modMatrixSlotCount; ++slot)
    {
        const auto& route = routes->routes[(std::size_t) slot];
        if (route.source != lfoSourceNumbers[bank])
            continue;
        // The range test guards the table lookup. A route with a destination outside 0 to 109 is
        // still listed, with an empty label.
        const auto label = route.destination >= 0 && route.destination <= 109
                             ? juce::String (std::string (dsp::mod::destinations[(std::size_t) route.destination].label))
                             : juce::String();
        // The id carries the slot and not the row in the menu, so ids may have gaps: if only slots
        // 0 and 5 belong to this LFO, their ids are 2 and 7.
        menu.addItem (slot + 2, "Matrix " + juce::String (slot + 1) + dot + label);
    }
    return menu;
}

void LfoPanel::openRouteMenu()
{
    snapshot(); // a fresh copy when the environment carries none
    showMenu (routeMenu(), menuTarget (&expandAction, &Expanded::routeAction),
              [] (LfoPanel& panel, MenuContext context, int id) { panel.applyRouteMenu (context, id); });
}

void LfoPanel::applyRouteMenu (MenuContext context, int id)
{
    if (context.bank != bank || context.generation != lastGeneration || ! reconcileBeforeEdit())
        return;
    // The highest id is that of the last slot, (modMatrixSlotCount - 1) + 2.
    if (id < 1 || id > preview::modMatrixSlotCount + 1)
        return;
    // Id 1 gives -1, the direct route, and id 2 gives slot 0, the same numbering
    // computePitchGrid() uses. The value -2, which asks for an automatic choice, cannot come from
    // this menu.
    pitchRouteSlot = id - 2;
    refresh();
}

//==============================================================================
juce::PopupMenu LfoPanel::timeModeMenu() const
{
    juce::PopupMenu menu;
    const bool free = environment.model == nullptr || ui::storedValue (environment, lfoControl ("sync")) < 0.5f;
    menu.addItem (1, "FREE", true, free);
    const auto divisions = ui::choiceNamesOf (ui::parameterFor (environment, lfoControl ("division")));
    for (int i = 0; i < divisions.size(); ++i)
        menu.addItem (i + 2, "SYNC " + divisions[i]);
    return menu;
}

void LfoPanel::openTimeModeMenu()
{
    showMenu (timeModeMenu(), menuTarget (this, &Expanded::timeModeAction),
              [] (LfoPanel& panel, MenuContext context, int id) { panel.applyTimeModeMenu (context, id); });
}

void LfoPanel::applyTimeModeMenu (MenuContext context, int id)
{
    // The generation is not compared, so a shape edit made while the menu was open does not
    // discard this answer.
    if (context.bank != bank || id < 1)
        return;
    if (id == 1)
        setControlInOneGesture (lfoControl ("sync"), 0.0f);
    else
    {
        // The division and the switch change together: one undo step.
        const int choices = ui::choiceNamesOf (ui::parameterFor (environment, lfoControl ("division"))).size();
        // Kept at 1 or more because it is the divisor below. With five choices last is 4, so id 4
        // means index 2 and is stored as 0.5.
        const int last = std::max (choices - 1, 1);
        const ScopedLfoShapeEdit step (&processor);
        setControlInOneGesture (lfoControl ("division"), (float) std::min (id - 2, last) / (float) last);
        // Sync is switched on after the division is set, so an LFO leaving free mode does not
        // start syncing with the previously selected division.
        setControlInOneGesture (lfoControl ("sync"), 1.0f);
    }
    refresh();
}

//==============================================================================
juce::PopupMenu LfoPanel::phaseMenu() const
{
    // Without a model the menu ticks UNLOCKED.
    const bool locked = environment.model != nullptr && ui::storedValue (environment, lfoControl ("phase.mode")) > 0.5f;
    juce::PopupMenu menu;
    menu.addItem (1, "UNLOCKED", true, ! locked);
    menu.addItem (2, "LOCKED", true, locked);
    return menu;
}

void LfoPanel::openPhaseMenu()
{
    showMenu (phaseMenu(), menuTarget (this, &Expanded::phaseAction), [] (LfoPanel& panel, MenuContext context, int id) { panel.applyPhaseMenu (context, id); });
}

void LfoPanel::applyPhaseMenu (MenuContext context, int id)
{
    if (context.bank != bank || id < 1)
        return;
    setControlInOneGesture (lfoControl ("phase.mode"), id == 2 ? 1.0f : 0.0f);
    refresh();
}
} // namespace vornith::ui044
