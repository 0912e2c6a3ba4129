#include "DSP/Modulation/DestinationLayers.h"

#include <cmath>

namespace vornith::dsp::mod
{

namespace
{
    bool isLayerSet (float value) noexcept
    {
        return std::isfinite (value) && value >= 0.5f;
    }

    /** offset + round-half-up (value), within offset + 1 .. offset + count. The
        top is tested before converting so a huge value never overflows int. */
    int layerDestination (float value, const DestinationLayerRule& rule) noexcept
    {
        if (value >= static_cast<float> (rule.count))
            return rule.offset + rule.count;

        // Values from 0.5 up round to at least 1, so the bottom holds by itself.
        return rule.offset + static_cast<int> (static_cast<double> (value) + 0.5);
    }

    float readCell (const std::atomic<float>* cell) noexcept
    {
        return cell != nullptr ? cell->load (std::memory_order_relaxed) : 0.0f;
    }
}

int decodeLayeredDestination (const DestinationLayerValues& values) noexcept
{
    for (auto layer = destinationLayerCount; layer-- > 0;)
        if (isLayerSet (values[layer]))
            return layerDestination (values[layer], destinationLayerRules[layer]);

    // The base alone: a positive value below 0.5 still rounds to destination 0.
    return 0;
}

int readExtendedDestination (const std::atomic<float>* base,
                             const std::atomic<float>* extended,
                             const std::atomic<float>* filter3,
                             const std::atomic<float>* semitone,
                             const std::atomic<float>* modulator,
                             const std::atomic<float>* aftertouch) noexcept
{
    return decodeLayeredDestination ({ readCell (base), readCell (extended), readCell (filter3),
                                       readCell (semitone), readCell (modulator), readCell (aftertouch) });
}

} // namespace vornith::dsp::mod
