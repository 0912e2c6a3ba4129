#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace oskel::dsp::stability
{
/** The tape loop: a 200 ms stereo ring whose slots carry a tag, so that raising the
    tag generation empties the whole ring at once without touching its memory. */
class StabilityDelayLine
{
public:
    using Frame = std::array<float, 2>;

    bool prepare (double sampleRate);
    void reset() noexcept;
    void releaseResources() noexcept;

    float taggedSample (std::size_t channel, std::size_t index) const noexcept;
    float readFractional (std::size_t channel, double delay) const noexcept;
    Frame pushAndRead (Frame frame, std::array<double, 2> forward, std::array<double, 2> backward,
                       std::array<double, 2> backMix) noexcept;

    std::size_t getCapacity() const noexcept { return capacity; }

private:
    float readBehind (std::size_t channel, double delay) const noexcept;

    std::vector<float> left, right;
    std::vector<std::uint64_t> tags;
    std::size_t capacity = 0;
    std::size_t writeIndex = 0;
    std::uint64_t tagGeneration = 1;
};
} // namespace oskel::dsp::stability
