#include "UI/Panels/OneNoteActions.h"

namespace vornith::onenote
{
Actions::Actions (Controller& phraseEngine, Callback beforeEdit, Callback afterChange, Callback randomiseSound)
    : engine (phraseEngine),
      beforeEditCallback (std::move (beforeEdit)),
      afterChangeCallback (std::move (afterChange)),
      randomiseSoundCallback (std::move (randomiseSound))
{
}

bool Actions::invoke (const juce::String& commandId, juce::Component*)
{
    if (commandId == "enable")
    {
        edit ([this] { engine.setEnabled (! engine.publishedEnabled()); });
        return true;
    }
    if (commandId == "roll")
    {
        edit ([this]
        {
            if (pattern)
                engine.roll();
            if (sound && randomiseSoundCallback)
                randomiseSoundCallback();
        });
        return true;
    }
    if (commandId == "previous-mood" || commandId == "next-mood")
    {
        edit ([this, step = commandId == "next-mood" ? 1 : -1] { engine.stepMood (step); });
        return true;
    }
    return false;
}

void Actions::loadDiceOptions (bool randomisePattern, bool randomiseSound) noexcept
{
    pattern = randomisePattern;
    sound = randomiseSound;
}

bool Actions::chooseDiceOptions (bool randomisePattern, bool randomiseSound)
{
    if (! randomisePattern && ! randomiseSound)
        return false;
    loadDiceOptions (randomisePattern, randomiseSound);
    if (onDiceOptionsChanged)
        onDiceOptionsChanged (pattern, sound);
    return true;
}

void Actions::edit (const std::function<void()>& change)
{
    if (beforeEditCallback)
        beforeEditCallback();
    change();
    if (afterChangeCallback)
        afterChangeCallback();
}
} // namespace vornith::onenote
