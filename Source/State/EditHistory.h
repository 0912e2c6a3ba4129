#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "State/HistoryImages.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vornith::state
{
class HistoryTarget;

/** Undo and redo of the user's sound edits (message thread only).

    Tree edits: while a transaction is open, code about to change something
    records a before-image (a root property of the state tree or a group of
    parameters); when the outermost transaction closes, the edit state is
    written, each recorded item is read back from it, and the items that
    changed become one undo step. Edits that do not live in the state tree
    (samples, wavetables) arrive as ready-made actions, one step each.

    Every begin hands out a ticket that its end gives back. An end only closes
    what its own begin opened: an end whose begin was ignored (while a step was
    being applied) or that belongs to a transaction forgotten by `clear` (a
    state or preset load in the middle of a gesture) changes nothing. So the
    depth can neither stick above zero nor close somebody else's transaction. */
class EditHistory
{
public:
    /** A shared buffer an action keeps alive, counted once however many steps
        hold it. */
    struct RetainedResource
    {
        const void* resource = nullptr;
        std::size_t bytes = 0;
    };

    /** An undo step that is not a tree patch (a sample or wavetable edit). */
    class Action
    {
    public:
        virtual ~Action() = default;
        /** Re-applies (redo true) or undoes (false); true when done. */
        virtual bool apply (bool redo) = 0;
        /** Bytes this action keeps alive on its own. */
        virtual std::size_t retainedBytes() const = 0;
        /** Shared buffers this action keeps alive. */
        virtual std::span<const RetainedResource> retainedResources() const = 0;
    };

    /** A tree change (both images, no action) or an action (no images). */
    struct Change
    {
        juce::ValueTree before;
        juce::ValueTree after;
        std::shared_ptr<Action> action;
    };

    using Step = std::vector<Change>;
    using Steps = std::deque<Step>;

    /** Ticket of one `beginTransaction`, to be handed to its `endTransaction`. */
    struct Transaction
    {
        std::uint64_t generation = 0;
        bool opened = false;
    };

    static constexpr std::size_t maximumUndoSteps = 8;
    static constexpr std::size_t retainedMemoryLimit = 268435456;       // 256 MiB
    static constexpr std::size_t overMemoryLimit = retainedMemoryLimit + 1;
    static constexpr std::size_t distinctResourceLimit = 64;
    static constexpr std::size_t maximumEditStateBytes = 2097152;       // 2 MiB

    explicit EditHistory (HistoryTarget& target);

    EditHistory (const EditHistory&) = delete;
    EditHistory& operator= (const EditHistory&) = delete;

    /** Called after every change of the step lists or of the sample-work flag. */
    std::function<void()> onHistoryChanged;

    //==============================================================================
    /** Opens a transaction, or joins the open one. The outermost one takes the
        edit state first. Ignored (ticket not opened) while a step is applied
        or when the edit state cannot be written. Never throws. */
    Transaction beginTransaction();

    /** Closes what `transaction` opened; the outermost end turns the changed
        items into one step. */
    void endTransaction (Transaction transaction);

    /** Records a root property's value before it changes; once per key and
        transaction, so the first touch fixes the before-value. */
    void includeRootProperty (const juce::Identifier& key, const juce::var& value);

    /** Records a group of parameters (id, plain value) before they change;
        once per group key and transaction. */
    void includeParameters (const juce::String& groupKey, const history::ParameterValues& parameters);

    //==============================================================================
    /** Appends an action as a step of its own. Null actions, actions offered
        while a step is applied and actions retaining more than the memory
        limit on their own are dropped. */
    void appendAction (std::shared_ptr<Action> action);

    /** Appends a step, forgets the redo steps, and keeps the undo list within
        its step and memory limits by dropping the oldest steps (which can be
        the new one itself). */
    void append (Step step);

    /** Memory retained by the actions of `steps`: their own bytes, plus each
        distinct shared resource once. More than 64 distinct resources count as
        over the limit. Allocation-free. */
    static std::size_t actionBytes (const Steps& steps) noexcept;

    bool canUndo() const noexcept;
    bool canRedo() const noexcept;

    /** Applies the newest undo (redo) step; false when refused or when the
        live sound no longer matches what the step recorded. */
    bool undo();
    bool redo();

    /** Forgets every step and any open transaction. Not while applying. */
    void clear();

    /** A state or preset load: clears at once on the message thread (unless a
        step is being applied); from any other thread raises `clearRequested`
        for the next synchronisation on the message thread. */
    void invalidate();

    //==============================================================================
    bool isApplying() const noexcept { return applying; }
    bool isSampleWorkPending() const noexcept { return sampleWorkPending; }
    /** Sample or wavetable work in flight: undo and redo wait for it. */
    void setSampleWorkPending (bool pending);

    /** A clear asked for off the message thread. */
    std::atomic<bool> clearRequested { false };
    /** Re-entrancy flag of the sample-edit synchronisation. */
    bool syncingSamples = false;

private:
    friend struct EditHistoryInspector;

    bool hasBeforeImage (const juce::String& key) const;
    bool recording() const noexcept { return ! applying && depth > 0; }
    void closeTransaction();
    Step changedItems();
    bool applyNewest (Steps& from, Steps& to, bool redo);
    bool applyStep (const Step& step, bool redo);
    void notifyChanged();

    HistoryTarget& target;
    Steps undoSteps;
    Steps redoSteps;
    juce::MemoryBlock transactionBaseline;
    std::vector<juce::ValueTree> beforeImages;
    int depth = 0;
    bool applying = false;
    bool sampleWorkPending = false;
    std::uint64_t generation = 0;   // advanced by `clear`; tickets of older generations are void
};
} // namespace vornith::state
