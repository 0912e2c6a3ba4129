/*
 * Moves a matrix record from one writer to readers through atomic words guarded by a counter.
 * Publishing flattens the record, makes the counter odd, stores the words and makes it even again.
 * Reading copies the words between two looks at the counter and decodes only a copy it can trust
 * to be whole. A mutex-guarded copy of the last good record covers reads that find the writer busy
 * on every attempt.
 */
#include "Engine/MatrixPublication.h"

#include <bit>

namespace vornith::engine
{

// The word order set here is the one decode walks: 24 groups of four, the source values, the
// generation, then the targets. A change to either must be made in both and in wordCount, as the
// index is not checked.
MatrixPublicationExchange::Words MatrixPublicationExchange::encode (const MatrixPublication& r) noexcept
{
    Words w {};
    std::size_t i = 0;
    for (std::size_t k = 0; k < 24; ++k)
    {
        w[i++] = (std::uint32_t) r.sources[k];
        w[i++] = (std::uint32_t) r.destinations[k];
        w[i++] = std::bit_cast<std::uint32_t> (r.depths[k]);
        w[i++] = r.bipolar[k];
    }
    for (const float v : r.sourceValues)
        w[i++] = std::bit_cast<std::uint32_t> (v);
    w[i++] = r.generation;
    for (const float v : r.targets.values)
        w[i++] = std::bit_cast<std::uint32_t> (v);
    return w;
}

MatrixPublication MatrixPublicationExchange::decode (const Words& w) noexcept
{
    MatrixPublication r;
    std::size_t i = 0;
    for (std::size_t k = 0; k < 24; ++k)
    {
        r.sources[k] = (std::int32_t) w[i++];
        r.destinations[k] = (std::int32_t) w[i++];
        r.depths[k] = std::bit_cast<float> (w[i++]);
        r.bipolar[k] = (std::uint8_t) w[i++];
    }
    for (auto& v : r.sourceValues)
        v = std::bit_cast<float> (w[i++]);
    r.generation = w[i++];
    for (auto& v : r.targets.values)
        v = std::bit_cast<float> (w[i++]);
    return r;
}

void MatrixPublicationExchange::openForWriting() noexcept
{
    counter.fetch_add (1, std::memory_order_relaxed);
    // Keeps the word stores below from being seen before the odd sequence.
    std::atomic_thread_fence (std::memory_order_release);
}

void MatrixPublicationExchange::closeAfterWriting() noexcept
{
    counter.fetch_add (1, std::memory_order_release);
}

void MatrixPublicationExchange::storeWords (const Words& encoded) noexcept
{
    for (std::size_t i = 0; i < wordCount; ++i)
        words[i].store (encoded[i], std::memory_order_relaxed);
}

void MatrixPublicationExchange::publish (const MatrixPublication& record) noexcept
{
    // Encoding comes first so that the counter stays odd only for the word stores, which leaves
    // readers fewer failed attempts.
    const auto encoded = encode (record);
    openForWriting();
    storeWords (encoded);
    closeAfterWriting();
}

bool MatrixPublicationExchange::tryRead (MatrixPublication& out) const noexcept
{
    for (int attempt = 0; attempt < maximumReadAttempts; ++attempt)
    {
        const std::uint32_t before = counter.load (std::memory_order_acquire);
        if (before == 0)
            return false;
        if ((before & 1u) != 0)
            continue;

        Words copy;
        for (std::size_t i = 0; i < wordCount; ++i)
            copy[i] = words[i].load (std::memory_order_relaxed);

        // The second sequence read must come after the copied words.
        std::atomic_thread_fence (std::memory_order_acquire);
        // With 4 before the copy, 4 again accepts it; 5 or 6 means a publication began meanwhile
        // and the words may mix two records.
        if (counter.load (std::memory_order_relaxed) == before)
        {
            out = decode (copy);
            return true;
        }
    }
    return false;
}

bool MatrixPublicationExchange::readLatest (MatrixPublication& out) const
{
    MatrixPublication fresh;
    // Read into a local so that a failed attempt leaves the last good record as it was.
    const bool read = tryRead (fresh);

    const std::lock_guard<std::mutex> lock (lastGoodLock);
    if (read)
    {
        lastGood = fresh;
        haveLastGood = true;
    }
    if (haveLastGood)
        out = lastGood;
    return haveLastGood;
}

} // namespace vornith::engine
