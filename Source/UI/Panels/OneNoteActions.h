#pragma once

#include "OneNote/Controller.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::onenote
{
/** The One Note commands the pages' buttons send: switching One Note on and
    off, rolling the dice and stepping the mood. Every state change runs
    between the before-edit and after-change callbacks, so the owner makes it
    one undo step. The dice roll rerolls the pattern, the sound or both, as
    the two dice options say; the sound can be rerolled only when a
    randomise-sound callback is set. */
class Actions
{
public:
    using Callback = std::function<void()>;
    using DiceOptionsCallback = std::function<void (bool pattern, bool sound)>;

    Actions (Controller& phraseEngine, Callback beforeEdit, Callback afterChange, Callback randomiseSound);

    /** Runs one command: "enable", "roll", "previous-mood" or "next-mood".
        Returns false for a command this object does not carry out. */
    bool invoke (const juce::String& commandId, juce::Component* anchor);

    bool randomizesPattern() const noexcept { return pattern; }
    bool randomizesSound() const noexcept { return sound; }
    bool canRandomizeSound() const noexcept { return static_cast<bool> (randomiseSoundCallback); }

    /** Sets the dice options without telling anyone (the owner's stored view). */
    void loadDiceOptions (bool randomisePattern, bool randomiseSound) noexcept;

    /** The user's choice of dice options; both off is refused (false) and
        changes nothing. A change is reported through the options callback. */
    bool chooseDiceOptions (bool randomisePattern, bool randomiseSound);

    /** Called with both options whenever the user changes them. */
    DiceOptionsCallback onDiceOptionsChanged;

private:
    void edit (const std::function<void()>& change);

    Controller& engine;
    Callback beforeEditCallback, afterChangeCallback, randomiseSoundCallback;
    bool pattern = true;
    bool sound = false;
};
} // namespace vornith::onenote
