#pragma once

// The processor's side of the LFO shape exchange, without a processor: three
// real exchange slots, a recursive state lock another thread can hold, rates
// a test sets, and a count of the undo steps the panel opened and closed.

#include "DSP/Modulation/ShapeExchange.h"
#include "UI/Panels/LfoShapeSource.h"

#include <array>
#include <atomic>
#include <mutex>

namespace quarmelo::test
{
class FakeShapeSlots final : public vornith::ui044::LfoShapeSource
{
public:
    std::uint32_t lfoShapeGeneration (std::size_t lfo) const override { return slots[lfo].generation(); }
    vornith::dsp::mod::EditableShape lfoShape (std::size_t lfo) const override { return slots[lfo].publishedShape(); }
    bool tryPublishLfoShape (std::size_t lfo, const vornith::dsp::mod::EditableShape& shape,
                             std::uint32_t generation) override
    {
        std::unique_lock<std::recursive_mutex> lock (stateLock, std::try_to_lock);
        if (! lock.owns_lock() || lfo > 2)
            return false;
        ++writes;
        return slots[lfo].tryPublish (shape, generation);
    }
    bool tryLockState() override { return stateLock.try_lock(); }
    void unlockState() override { stateLock.unlock(); }
    double lfoRateHz (std::size_t lfo) const override { return rates[lfo]; }
    double sampleRate() const override { return rate; }
    void beginLfoShapeEdit() override
    {
        ++depth;
        if (depth == 1)
            ++steps;
    }
    void endLfoShapeEdit() override { --depth; }

    /** A writer that is not the panel: undo, a preset load, the host. */
    void publishBehindThePanel (std::size_t lfo, const vornith::dsp::mod::EditableShape& shape)
    {
        slots[lfo].publish (shape);
    }

    mutable std::array<vornith::state::ShapeExchange, 3> slots;
    std::recursive_mutex stateLock;
    std::array<double, 3> rates { 1.0, 1.0, 1.0 };
    double rate = 48000.0;
    int steps = 0; ///< outermost transactions opened
    int depth = 0; ///< transactions open now
    int writes = 0;
};
} // namespace quarmelo::test
