/*
 * Folds samples into one running hash, so order counts: a multichannel render added block by block
 * almost surely gives another digest than the same render added whole.
 */
#include "AudioDigest.h"

#include <cstring>

namespace quarmelo::host
{
void AudioDigest::add (const float* samples, int sampleCount) noexcept
{
    for (int i = 0; i < sampleCount; ++i)
    {
        std::uint32_t bits = 0;
        // Takes the bit pattern, so 0.0 and -0.0 hash differently.
        std::memcpy (&bits, samples + i, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    count += sampleCount;
}

void AudioDigest::add (const juce::AudioBuffer<float>& audio) noexcept
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        add (audio.getReadPointer (c), audio.getNumSamples());
}
} // namespace quarmelo::host
