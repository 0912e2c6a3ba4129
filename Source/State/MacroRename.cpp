/*
 * Changes one macro name as an undo step, holding the history lock from reading the current names
 * until the transaction ends.
 */
#include "State/MacroRename.h"

#include "State/EditHistory.h"
#include "State/HistoryTarget.h"
#include "State/MacroNameCodec.h"
#include "State/StateIdentifiers.h"

namespace vornith::state
{
bool renameMacro (EditHistory& history, HistoryTarget& target, std::size_t index, const juce::String& text,
                  const std::function<void()>& synchroniseSamples)
{
    if (index >= std::tuple_size_v<MacroNames>)
        return false;

    const std::scoped_lock lock (target.historyLock());
    auto names = target.currentMacroNames();
    const auto name = normaliseMacroName (text, defaultMacroName ((int) index));
    if (name == names[index])
        return false;

    if (synchroniseSamples)
        synchroniseSamples();

    const auto transaction = history.beginTransaction();
    // This must come before the store: `names` still holds the old names here, and they are what
    // an undo brings back.
    history.includeRootProperty (macroNamesProperty, encodeMacroNames (names));
    names[index] = name;
    target.storeMacroNames (names);
    history.endTransaction (transaction);
    return true;
}
} // namespace vornith::state
