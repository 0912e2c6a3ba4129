#pragma once

#include <atomic>
#include <cstdint>

namespace vornith::engine
{
/** The number of changes the instrument's parameters have seen, so the audio
    thread can tell at a block start whether any value it read before may have
    moved. Whoever changes a parameter's cell raises the count right after;
    a reader that takes the count before it reads the values and reads again
    whenever the count moved never keeps a stale value. */
class ParameterChangeCount
{
public:
    /** Any thread: one more change (or several, made together). */
    void noteChange() noexcept { changes.fetch_add (1, std::memory_order_acq_rel); }

    /** Any thread: the number of changes so far. */
    std::uint64_t count() const noexcept { return changes.load (std::memory_order_acquire); }

private:
    std::atomic<std::uint64_t> changes { 0 };
};

/** What a reader on the audio thread keeps to know whether its values are
    still those of the parameters: the count it read them at. */
struct ParameterReadStamp
{
    std::uint64_t count = 0;
    bool valid = false;

    bool isCurrent (std::uint64_t now) const noexcept { return valid && count == now; }
    void mark (std::uint64_t now) noexcept { count = now, valid = true; }
    void forget() noexcept { valid = false; }
};

/** A value the audio thread reads from the parameters, kept until any
    parameter changes: most blocks find every parameter where it was. */
template <typename Value>
struct CachedParameterRead
{
    template <typename Read>
    const Value& readIfMoved (const ParameterChangeCount& changes, Read&& read) noexcept
    {
        const auto now = changes.count(); // before the read, so a change during it is read again
        if (! stamp.isCurrent (now))
        {
            value = read();
            stamp.mark (now);
        }
        return value;
    }

    Value value {};
    ParameterReadStamp stamp;
};
} // namespace vornith::engine
