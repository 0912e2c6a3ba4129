#pragma once

#include <atomic>
#include <cstdint>

namespace vornith::model
{

/** The filter models of filters 1 and 2 in one atomic word.

    Bits 0-1 hold filter 1's model and bits 2-3 filter 2's (0 ladder, 1 Polivoks
    low-pass, 2 Polivoks band-pass); bits 4-31 stay 0. The voice can afford only
    one Polivoks filter at a time, so `set` refuses a Polivoks model for one
    filter while the other holds one. Because `set` changes the word only by
    compare-and-swap, the rule also holds when the editor and host automation
    ask for Polivoks models on both filters at the same moment, without a lock.
*/
class AtomicSinglePolivoksModes
{
public:
    static constexpr int ladder = 0;
    static constexpr int polivoksLowPass = 1;
    static constexpr int polivoksBandPass = 2;

    AtomicSinglePolivoksModes() noexcept = default;

    /** Stores `mode` (clamped to 0..2) for filter 1 (`filter` false) or filter 2
        (`filter` true). Returns false when a Polivoks model is refused because the
        other filter holds one, or when the word kept changing under this call. */
    bool set (bool filter, int mode) noexcept;

    /** Both filters back on the ladder. */
    void reset() noexcept { word.store (0); }

    /** The whole word, for readers that take both models with one load. */
    std::uint32_t load() const noexcept { return word.load(); }

    /** The model of one filter, read from the word as it is now. */
    int modeOf (bool filter) const noexcept { return modeInWord (load(), filter); }

private:
    friend struct AtomicSinglePolivoksModesInspector;

    static constexpr int modeInWord (std::uint32_t packed, bool filter) noexcept
    {
        return static_cast<int> ((packed >> shiftFor (filter)) & fieldMask);
    }

    static constexpr std::uint32_t fieldMask = 0x3u;
    static constexpr int maximumSwapAttempts = 8;

    static constexpr int shiftFor (bool filter) noexcept { return filter ? 2 : 0; }

    std::atomic<std::uint32_t> word { 0 };
};

} // namespace vornith::model
