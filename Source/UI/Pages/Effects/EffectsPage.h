#pragma once

#include "UI/Controls/ControlEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace vornith::ui::r73
{
/** The effects pedal board: five pedals (saturation, lo-fi, modulation,
    delay, reverb) in rack order, each with its controls, active light and
    title, over the lower rail of an embedded synth page (keys, wheels,
    macros, preset and One Note controls), and three page tabs. Dragging a
    pedal sideways, or choosing a slot from its title's menu, reorders the
    rack; the page reports the new order and never applies it itself.

    Built from the rows of EffectsGeometry.h at 1536 x 872 design units. The
    owner pushes state through the setters and `refreshFromModel`; the page
    reports only through the callback members. */
class EffectsPage : public juce::Component
{
public:
    /** Position 0..4 to effect id: 0 delay, 1 reverb, 2 saturation,
        3 lo-fi, 4 modulation. */
    using Order = std::array<std::uint8_t, 5>;

    explicit EffectsPage (ControlEnvironment& environment);
    ~EffectsPage() override;

    //==============================================================================
    // Callbacks, set by the owner after construction.

    /** At the end of every pedal drag and after every slot chosen from a pedal
        menu, with the order then shown (also when it did not change). */
    std::function<void (const Order&)> onOrderChanged;
    /** The screen id of a pressed page tab: "ART-003", "ART-005" or "ART-008". */
    std::function<void (const juce::String&)> onNavigate;
    /** The rail's preset and One Note actions, passed on from the rail. */
    std::function<void (const juce::String&, juce::Component*)> onPresetAction;
    std::function<void (const juce::String&, juce::Component*)> onOneNoteAction;
    /** The rail's wheels, 0..1. */
    std::function<void (float)> onPitchWheel;
    std::function<void (float)> onModWheel;

    //==============================================================================
    // Refresh and state, called by the owner on the message thread.

    void refreshFromModel();

    /** Ignored while a pedal is dragged, for anything but a permutation of
        0..4, and for the order already shown. Never reports. */
    void setOrder (const Order& order);
    /** The order shown; during a drag it already has the dragged pedal at
        the place it would drop to. */
    Order getOrder() const noexcept;
    bool isDragging() const noexcept;
    /** Puts a dragged pedal back where the drag started, without reporting. */
    void cancelReorder();

    /** Ends a pedal drag and every control gesture on the page and its rail. */
    void cancelGestures();
    void releaseHeldNotes();

    void setPresetText (const juce::String& text);
    void setOneNoteState (bool enabled, const juce::String& mood, const juce::String& key);
    void setOneNoteEditAvailable (bool available);
    void setWheelValues (float pitch, float mod);

    /** Where the page's popups would be hosted. Only the pedal menu opens
        from the page, through the control environment, so this is kept for
        the owner's sake and not read. */
    void setPopupHost (juce::Component* host);
    /** The page has no pedal settings popup; nothing to close. */
    void closePedalSettings();

    /** What a pedal menu's result does: 1..5 moves the effect to that slot
        (cancelling a drag) and reports the order, also when it stays; 0 (a
        dismissed menu) and a disabled page do nothing. */
    void choosePedalPosition (std::uint8_t effectId, int menuResult);

    //==============================================================================
    // Lookup, for the skin layer and tests.

    /** The module of an effect id, null above 4. */
    juce::Component* getModule (std::uint8_t effectId) const noexcept;
    /** The component registered under a design source id, or null. */
    juce::Component* findSourceNode (const juce::String& sourceId) const;
    /** The first component, in source id order, stamped with the element
        code, or null. */
    juce::Component* findSourceRef (const juce::String& sourceRef) const;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void enablementChanged() override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectsPage)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsPage)
};

/** The pedal menu of an effect: a "Position" submenu with "Slot 1".."Slot 5"
    (ids 1..5), the effect's current slot ticked. */
juce::PopupMenu makePedalMenu (const EffectsPage::Order& order, std::uint8_t effectId);

/** Whether `order` holds each effect id 0..4 exactly once. */
bool isRackPermutation (const EffectsPage::Order& order) noexcept;

/** The rack position a module dragged to x drops to: round((x - 128) / 260),
    halves to even, clamped to 0..4. */
int dropPositionForModuleX (int moduleX) noexcept;

/** `order` with `effectId` taken out and put back at `position`, the others
    keeping their relative order. */
EffectsPage::Order withEffectAt (EffectsPage::Order order, std::uint8_t effectId, int position) noexcept;
} // namespace vornith::ui::r73
