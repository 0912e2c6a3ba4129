/*
 * Sets up and empties the ring that the inline pushes and reads work on. A slot counts only while
 * its tag equals the current generation, so emptying normally just raises that number.
 */
#include "StabilityDelayLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace oskel::dsp::stability
{
bool StabilityDelayLine::prepare (double sampleRate)
{
    const std::size_t wanted = std::max<std::size_t> (8, (std::size_t) std::ceil (0.2 * sampleRate));
    try
    {
        // Built aside and then swapped in, so a failed allocation cannot leave the three vectors
        // with different lengths.
        std::vector<float> newLeft (wanted, 0.0f), newRight (wanted, 0.0f);
        std::vector<std::uint64_t> newTags (wanted, 0);
        left.swap (newLeft);
        right.swap (newRight);
        tags.swap (newTags);
    }
    catch (...)
    {
        left.clear();
        right.clear();
        tags.clear();
        capacity = 0;
        writeIndex = 0;
        filled = 0;
        return false;
    }
    capacity = wanted;
    writeIndex = 0;
    filled = 0;
    tagGeneration = 1;
    return true;
}

void StabilityDelayLine::reset() noexcept
{
    writeIndex = 0;
    filled = 0;
    // Restarting at 1 could match old tags, so they are zeroed first; 0 is never a generation.
    if (tagGeneration == std::numeric_limits<std::uint64_t>::max())
    {
        std::fill (tags.begin(), tags.end(), 0);
        tagGeneration = 1;
        return;
    }
    ++tagGeneration;
}

void StabilityDelayLine::releaseResources() noexcept
{
    reset();
    // The vectors keep their storage; zero capacity is what makes reads return 0.
    capacity = 0;
    writeIndex = 0;
    tagGeneration = 1;
    std::fill (tags.begin(), tags.end(), 0);
}

float StabilityDelayLine::readFractional (std::size_t channel, double delay) const noexcept
{
    if (capacity < 2)
        return 0.0f;
    // With 9600 slots, -10 becomes 9590, near the oldest frame.
    if (delay < 0.0)
        delay += (double) capacity;
    return readBehind (channel, delay);
}

} // namespace oskel::dsp::stability
