#pragma once

#include "DSP/Modulation/ModulationTargets.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vornith::engine
{

/** The matrix as the audio thread last applied it, for the editor: the 24
    routes, the global source values, the routing generation and the block's
    modulated global targets. */
struct MatrixPublication
{
    std::array<std::int32_t, 24> sources {};
    std::array<std::int32_t, 24> destinations {};
    std::array<float, 24> depths {};
    std::array<std::uint8_t, 24> bipolar {};
    std::array<float, dsp::mod::modSourceCount> sourceValues {};
    std::uint32_t generation = 0;
    dsp::mod::ModulationTargets targets;
};

/** Hands MatrixPublication records from the audio thread (single writer,
    never waits) to the message thread (never blocks the writer).

    The record crosses as atomic words between two increments of a sequence
    that is odd while the words change and grows by 2 per publication; 0 means
    nothing was published yet. A reader copies the words and keeps the copy
    only when the sequence was even and unchanged across the copy, so it never
    sees a torn record. */
class MatrixPublicationExchange
{
public:
    static constexpr int maximumReadAttempts = 8;

    /** Audio thread: one whole publication. */
    void publish (const MatrixPublication& record) noexcept;

    /** The two halves of `publish`, apart only so tests can hold the writer
        in the middle of a publication. */
    void openForWriting() noexcept;
    void closeAfterWriting() noexcept;

    /** At most eight attempts; false at once when nothing was published, and
        false when the writer was busy through every attempt. `out` is only
        written by a successful read. Lock-free. */
    bool tryRead (MatrixPublication& out) const noexcept;

    /** Message thread: the newest readable record, or, while the writer is
        busy, the last one read successfully before. False only when no record
        was ever read. */
    bool readLatest (MatrixPublication& out) const;

    std::uint32_t sequence() const noexcept { return counter.load (std::memory_order_acquire); }

private:
    static constexpr std::size_t wordCount = 24 * 4 + dsp::mod::modSourceCount + 1 + dsp::mod::modulationTargetCount;
    using Words = std::array<std::uint32_t, wordCount>;

    static Words encode (const MatrixPublication& record) noexcept;
    static MatrixPublication decode (const Words& words) noexcept;
    void storeWords (const Words& words) noexcept;

    std::array<std::atomic<std::uint32_t>, wordCount> words {};
    std::atomic<std::uint32_t> counter { 0 };

    mutable std::mutex lastGoodLock; // message thread only
    mutable MatrixPublication lastGood;
    mutable bool haveLastGood = false;
};

} // namespace vornith::engine
