/*
 * Produces repeatable random numbers and hashes for phrase generation. State moves by a fixed
 * constant per draw and a mixing step turns it into output, so draws can be read ahead by index
 * and consumed later. The stream helpers XOR a seed with a hash of purpose and index, giving
 * separate sequences from one seed.
 */
#include "engine/Rng.h"

#include "DSP/Common/SplitMix64.h"

namespace tralvek
{
std::uint64_t Rng::next() noexcept
{
    state += golden;
    return vornith::dsp::SplitMix64::mix (state);
}

std::uint32_t Rng::pick (std::uint32_t n) noexcept
{
    if (n == 0)
        return 0;
    const std::uint64_t wide = n;
    // Rejecting values below the threshold leaves a multiple of n. For n = 6 the threshold is 4,
    // so 0 to 3 are redrawn, and one pick may use several draws.
    const std::uint64_t threshold = (0 - wide) % wide; // 2^64 mod n
    for (;;)
    {
        const auto value = next();
        if (value >= threshold)
            return (std::uint32_t) (value % wide);
    }
}

float Rng::unit() noexcept
{
    return (float) (next() >> 40) * 0x1.0p-24f;
}

std::uint64_t Rng::peek (std::uint32_t k) const noexcept
{
    // peek (1) equals the coming next(); advance (k) then consumes what was peeked.
    return vornith::dsp::SplitMix64::mix (state + golden * k);
}

float Rng::peekUnit (std::uint32_t k) const noexcept
{
    return (float) (peek (k) >> 40) * 0x1.0p-24f;
}

std::uint64_t nextSeed (std::uint64_t x) noexcept
{
    return vornith::dsp::SplitMix64::step (x);
}

std::uint64_t fnv1a (const char* text, std::uint64_t hash) noexcept
{
    return vornith::dsp::fnv1a64 (text, hash);
}

std::uint64_t fnv1aIndex (std::uint64_t hash, std::int32_t n) noexcept
{
    auto bits = (std::uint32_t) n;
    for (int i = 0; i < 4; ++i)
    {
        hash = (hash ^ (bits & 0xFFu)) * 0x100000001B3ull;
        bits >>= 8;
    }
    return hash;
}

std::uint64_t stream (std::uint64_t seed, const char* purpose, std::int32_t n) noexcept
{
    return seed ^ fnv1aIndex (fnv1a (purpose), n);
}

Rng indexedStream (std::uint64_t seed, std::uint64_t afterPurpose, std::int32_t n) noexcept
{
    return Rng (seed ^ fnv1aIndex (afterPurpose, n));
}
} // namespace tralvek
