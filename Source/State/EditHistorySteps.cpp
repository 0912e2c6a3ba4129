// The undo and redo lists: appending within the limits, moving steps between
// the lists, clearing.

#include "State/EditHistory.h"

#include "State/HistoryPatch.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <limits>

namespace vornith::state
{
namespace
{
    // The test subtracts from the maximum, so it cannot itself wrap. A sum that would overflow
    // sticks at the maximum and still compares as over the memory limit, where a wrapped one would
    // look small.
    std::size_t saturatingAdd (std::size_t a, std::size_t b) noexcept
    {
        return b > std::numeric_limits<std::size_t>::max() - a ? std::numeric_limits<std::size_t>::max() : a + b;
    }

    /** The distinct shared resources seen so far, in a fixed table. */
    class ResourceTable
    {
    public:
        enum class Outcome { seen, added, full };

        // Known pointers are looked up before the capacity test, so a table holding 64 entries
        // still answers "seen" for those; only a 65th distinct one gets "full".
        Outcome add (const void* resource) noexcept
        {
            if (std::find (entries.begin(), entries.begin() + (std::ptrdiff_t) used, resource)
                != entries.begin() + (std::ptrdiff_t) used)
                return Outcome::seen;
            if (used == entries.size())
                return Outcome::full;
            entries[used++] = resource;
            return Outcome::added;
        }

    private:
        std::array<const void*, EditHistory::distinctResourceLimit> entries {};
        std::size_t used = 0;
    };

    // The caller passes one table through the whole list, so a 10 MiB buffer held by three steps
    // adds 10 MiB, not 30.
    std::size_t addActionBytes (std::size_t total, const EditHistory::Action& action, ResourceTable& resources) noexcept
    {
        total = saturatingAdd (total, action.retainedBytes());
        for (const auto& retained : action.retainedResources())
        {
            if (retained.resource == nullptr)
                continue;
            switch (resources.add (retained.resource))
            {
                case ResourceTable::Outcome::seen:  break;
                case ResourceTable::Outcome::added: total = saturatingAdd (total, retained.bytes); break;
                // The answer is at least one byte over the limit, and later additions can only
                // raise it, so the overall total stays over too.
                case ResourceTable::Outcome::full:  return std::max (total, EditHistory::overMemoryLimit);
            }
        }
        return total;
    }
} // namespace

void EditHistory::appendAction (std::shared_ptr<Action> action)
{
    // Tested before append, so a refused action costs neither the redo list nor any older step.
    if (action == nullptr || applying || action->retainedBytes() > retainedMemoryLimit)
        return;
    Step step;
    // One change with empty trees and an action is the shape applyStep recognises.
    step.push_back ({ {}, {}, std::move (action) });
    append (std::move (step));
}

void EditHistory::append (Step step)
{
    // Redo steps continue from the state this new step has just replaced.
    redoSteps.clear();
    if (undoSteps.size() >= maximumUndoSteps)
        undoSteps.pop_front();
    undoSteps.push_back (std::move (step));
    // Measured afresh after each drop, because a shared buffer stays counted while any remaining
    // step holds it. Two steps sharing 200 MiB with 40 MiB each of their own make 280 MiB;
    // dropping the older leaves 240, which fits.
    while (! undoSteps.empty() && actionBytes (undoSteps) > retainedMemoryLimit)
        undoSteps.pop_front();
    notifyChanged();
}

std::size_t EditHistory::actionBytes (const Steps& steps) noexcept
{
    ResourceTable resources;
    std::size_t total = 0;
    for (const auto& step : steps)
        for (const auto& change : step)
            if (change.action != nullptr)
                total = addActionBytes (total, *change.action, resources);
    return total;
}

bool EditHistory::canUndo() const noexcept
{
    return depth == 0 && ! sampleWorkPending && ! undoSteps.empty();
}

bool EditHistory::canRedo() const noexcept
{
    return depth == 0 && ! sampleWorkPending && ! redoSteps.empty();
}

bool EditHistory::undo()
{
    return applyNewest (undoSteps, redoSteps, false);
}

bool EditHistory::redo()
{
    return applyNewest (redoSteps, undoSteps, true);
}

bool EditHistory::applyNewest (Steps& from, Steps& to, bool redo)
{
    // An undo or redo called from inside a running step is refused by the last test.
    if (depth != 0 || sampleWorkPending || from.empty() || applying)
        return false;

    // The step is held here while it is applied, so nothing that runs meanwhile
    // (parameter listeners, an action's own code) can pull it from under us.
    Step step = std::move (from.back());
    from.pop_back();

    // A clear during the step advances the generation; comparing afterwards keeps this step from
    // returning to a list that was emptied.
    const auto generationBefore = generation;
    applying = true;
    bool applied = false;
    try
    {
        applied = applyStep (step, redo);
    }
    catch (...)
    {
        // A throwing step is treated like one that refused.
        applied = false;
    }
    applying = false;

    if (generation != generationBefore)
        return applied;        // the history was cleared meanwhile: the step goes with it
    if (! applied)
    {
        // Back at the end it was taken from, so the lists read as before and no notification is
        // due.
        from.push_back (std::move (step));
        return false;
    }
    // No limit check is needed on the step count: a move between the lists leaves their sum
    // unchanged.
    to.push_back (std::move (step));
    notifyChanged();
    return true;
}

bool EditHistory::applyStep (const Step& step, bool redo)
{
    if (step.size() == 1 && step.front().action != nullptr)
        return step.front().action->apply (redo);
    return applyHistoryPatch (target, step, redo);
}

void EditHistory::clear()
{
    undoSteps.clear();
    redoSteps.clear();
    transactionBaseline.reset();
    beforeImages.clear();
    depth = 0;
    sampleWorkPending = false;
    // Tickets handed out before this point no longer match, so their endTransaction calls cannot
    // touch the depth of a later transaction.
    ++generation;
    notifyChanged();
}

void EditHistory::invalidate()
{
    // Off the message thread only the atomic flag is touched; the step lists have no lock.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        clearRequested = true;
        return;
    }
    clearRequested = false;
    if (! applying)
        clear();
}

void EditHistory::setSampleWorkPending (bool pending)
{
    if (pending == sampleWorkPending)
        return;
    sampleWorkPending = pending;
    notifyChanged();
}

void EditHistory::notifyChanged()
{
    if (onHistoryChanged)
        onHistoryChanged();
}
} // namespace vornith::state
