#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace quarmelo::host
{
/** An exact fingerprint of rendered audio: 64-bit FNV-1a over the bytes of
    every float sample, lowest byte first, with the number of samples taken.
    The same bits give the same digest; a change of any bit of any sample
    almost surely gives another, so two renders can be compared without
    keeping either. */
class AudioDigest
{
public:
    void add (const float* samples, int count) noexcept;

    /** Every channel of `audio` in turn, each from its first sample to its last. */
    void add (const juce::AudioBuffer<float>& audio) noexcept;

    std::uint64_t value() const noexcept { return hash; }
    std::int64_t samples() const noexcept { return count; }

private:
    std::uint64_t hash = 0xcbf29ce484222325ull;
    std::int64_t count = 0;
};
} // namespace quarmelo::host
