#pragma once

#include <array>
#include <cstdint>

namespace quarmelo
{
/** Slow random drift of an ageing circuit: three smooth random-segment generators
    (slow, middle, fast) from one shared xorshift stream. */
class CircuitAge
{
public:
    struct Output
    {
        double drift = 0.0, levelDb = 0.0, asymmetry = 0.0;
    };

    struct Generator
    {
        double from = 0.0, to = 0.0;
        std::uint64_t count = 0, length = 1;
        double minSeconds = 0.0, maxSeconds = 0.0;
    };

    static constexpr double offset = -0.593809986114502;
    static constexpr std::uint32_t resetState = 0x8ff894a5u;

    void setRate (double samplesPerSecond) noexcept;
    void reset() noexcept;
    Output process (double amount) noexcept;

    double getRate() const noexcept { return rate; }
    const Generator& getGenerator (int index) const noexcept { return generators[(std::size_t) index]; }

private:
    double nextUniform() noexcept;
    double advance (Generator& generator) noexcept;

    double rate = 48000.0;
    std::uint32_t state = resetState;
    std::array<Generator, 3> generators {};
};
} // namespace quarmelo
