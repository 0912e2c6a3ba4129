// Edit transactions: recording before-images and turning what changed into
// one undo step when the outermost transaction closes.

#include "State/EditHistory.h"

#include "State/HistoryTarget.h"

namespace vornith::state
{
namespace
{
    bool editStateSizeAllowed (std::size_t bytes) noexcept
    {
        return bytes >= 1 && bytes <= EditHistory::maximumEditStateBytes;
    }
} // namespace

EditHistory::EditHistory (HistoryTarget& historyTarget)
    : target (historyTarget)
{
}

EditHistory::Transaction EditHistory::beginTransaction()
{
    if (applying)
        return {};

    if (depth == 0)
    {
        // Written before the depth moves: when the writer fails (out of
        // memory) the edit goes ahead unrecorded and nothing is left open.
        juce::MemoryBlock baseline;
        try
        {
            target.writeEditState (baseline);
        }
        catch (...)
        {
            return {};
        }
        transactionBaseline.swapWith (baseline);
        beforeImages.clear();
    }
    ++depth;
    return { generation, true };
}

void EditHistory::endTransaction (Transaction transaction)
{
    // Only the end of a begin that opened something in the current generation
    // counts; any other end would close a transaction it never belonged to.
    if (! transaction.opened || transaction.generation != generation || depth == 0)
        return;
    if (--depth == 0)
        closeTransaction();
}

void EditHistory::includeRootProperty (const juce::Identifier& key, const juce::var& value)
{
    if (recording() && ! hasBeforeImage (key.toString()))
        beforeImages.push_back (history::makeRootPropertyImage (key, value));
}

void EditHistory::includeParameters (const juce::String& groupKey, const history::ParameterValues& parameters)
{
    if (recording() && ! hasBeforeImage (groupKey))
        beforeImages.push_back (history::makeParameterGroupImage (groupKey, parameters));
}

bool EditHistory::hasBeforeImage (const juce::String& key) const
{
    for (const auto& image : beforeImages)
        if (image.getProperty (history::keyProperty).toString() == key)
            return true;
    return false;
}

void EditHistory::closeTransaction()
{
    Step step;
    try
    {
        if (! applying)
            step = changedItems();
    }
    catch (...)
    {
        // Out of memory while comparing: the edit stays, the step is lost,
        // and the history goes on working.
        step.clear();
    }

    transactionBaseline.reset();
    beforeImages.clear();
    if (! step.empty())
        append (std::move (step));
}

EditHistory::Step EditHistory::changedItems()
{
    juce::MemoryBlock editState;
    target.writeEditState (editState);
    if (! editStateSizeAllowed (transactionBaseline.getSize()) || ! editStateSizeAllowed (editState.getSize()))
        return {};

    const auto state = juce::ValueTree::readFromData (editState.getData(), editState.getSize());
    Step step;
    for (const auto& before : beforeImages)
        if (auto after = history::changedAfterImage (before, state))
            step.push_back ({ before, *after, nullptr });
    return step;
}
} // namespace vornith::state
