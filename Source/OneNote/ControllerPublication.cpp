#include "OneNote/Controller.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace vornith::onenote
{
bool Controller::publish()
{
    const auto newest = sequence.load();
    const auto reading = readingSlot.load();

    // Never the newest slot (the audio thread may be about to take it) and never the one the
    // audio thread has announced it is copying; two are excluded at most, so one is free.
    int k = 0;
    while (k == (int) (newest % 3) || k == reading)
        ++k;

    try
    {
        prepareSession (session, slots[(size_t) k], presetConversion);
    }
    catch (const std::exception&)
    {
        // The free slot is invisible until the exchange below, so a phrase the generator
        // refuses leaves the last good phrase playing.
        return false;
    }

    sequence.exchange ((newest / 3) * 3 + 3 + (std::uint64_t) k);
    publishedIndexValue.store (session.index, std::memory_order_relaxed);
    publishedEnabledValue.store (session.enabled, std::memory_order_relaxed);
    derivePlayedRoot (slots[(size_t) k]);
    return true;
}

void Controller::derivePlayedRoot (const Prepared& slot)
{
    const int base = session.performanceVersion > 0 ? heldKey() : (playedRoot() / 12) * 12;
    const int root = fit (slot, base + (session.resolvedKey - 1) / 2);

    // The root is shown and saved, and a saved root must be a MIDI note to be read back.
    playedRootValue.store (std::clamp (root, 0, 127), std::memory_order_relaxed);
}

bool Controller::phraseUnchanged (const Prepared& slot) const noexcept
{
    // A phrase with sounds of its own always counts as changed, since its sounds may differ.
    if (! slot.midiOnly || slot.enabled != active)
        return false;

    return slot.enabled == current.enabled
        && slot.index == current.index
        && slot.resolvedKey == current.resolvedKey
        && slot.performance == current.performance
        && slot.loopTicks == current.loopTicks
        && slot.eventCount == current.eventCount
        && std::equal (std::begin (slot.mute), std::end (slot.mute), std::begin (current.mute))
        && slot.lowPitch == current.lowPitch
        && slot.highPitch == current.highPitch
        && slot.eventCount >= 0 && slot.eventCount <= maxPreparedEvents
        && std::memcmp (slot.events, current.events, sizeof (Event) * (size_t) slot.eventCount) == 0;
}

bool Controller::acquire() noexcept
{
    auto s = sequence.load();
    if (s == lastSequence)
        return false;

    bool announced = false;
    for (int attempt = 0; attempt < 3 && ! announced; ++attempt)
    {
        readingSlot.exchange ((std::int32_t) (s % 3));
        if (sequence.load() == s)
        {
            announced = true;
            break;
        }

        readingSlot.exchange (-1);
        s = sequence.load();
        if (s == lastSequence)
            return false;
    }

    if (! announced)
    {
        // The writer kept moving; the phrase that plays goes on and the next block tries again.
        readingSlot.store (-1);
        return false;
    }

    const auto& slot = slots[(size_t) (s % 3)];
    const bool changed = ! phraseUnchanged (slot);
    if (changed && active)
        flush (0);

    current = slot;
    lastSequence = s;
    readingSlot.exchange (-1);
    return changed;
}
} // namespace vornith::onenote
